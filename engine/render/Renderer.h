#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/TextStyle.h"
#include "engine/render/Vertex.h"

namespace zv {

class World;
class Sprite;
class Transform;
class SpriteAtlas;
class TextCache;
class ClipRegion;
class Drawable;

/// Draws a world with SDL: clears to the main camera's background, visits the active objects
/// in draw order (roots in order, each object before its children, children in sibling order)
/// and lets every enabled drawable draw itself through it. The SDL renderer's logical size is
/// the 1080 x 1920 reference screen, so a window of any size letterboxes it at 9:16.
///
/// A picture is first written down as the list of what the drawables ask for, then drawn. A
/// list equal to the last picture's is not drawn again. With the software renderer, the part at
/// the start of the list that stayed the same over the last pictures (the board behind what
/// moves) is kept drawn in a texture of the output's size, which later pictures start from
/// while that part stays the same: the pixels are those of drawing everything, since the same
/// steps run on the same pixels.
class Renderer {
  public:
    /// Draws into a window's renderer (not owned: destroy this Renderer before it).
    explicit Renderer(SDL_Renderer* renderer);
    /// A software renderer over a `width` x `height` surface: no window, no video subsystem
    /// needed. Null (with a log line) when it cannot be made.
    static std::unique_ptr<Renderer> Offscreen(int width, int height);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Draws one picture of `world` (through its main camera; without one, the default view
    /// on black). False when it would be the picture drawn last, which is still there: nothing
    /// was drawn, and a window needs no present.
    bool Draw(World& world);
    /// Makes the next Draw draw in full: for when the output's pixels were lost or changed
    /// behind the renderer's back.
    void Invalidate();
    /// How many of the last picture's commands came from the start texture (0: all drawn).
    size_t startCommands() const { return startUsed_; }
    /// Shows the picture in the window; offscreen, makes sure the surface holds it.
    void Present();
    /// Writes the last picture as a PNG (offscreen: the whole surface; in a window: the whole
    /// output, bars included). False, with a log line, on failure.
    bool WritePng(const std::string& path);
    /// Rasterises every registered sprite now, so that no frame pays for it later.
    void PrepareSprites();
    /// Starts drawing `sprite` on a thread of its own, at the scale a window of `width` x
    /// `height` pixels draws sprites at, so that the window's first picture finds it drawn: a
    /// large sprite of that picture is drawn while the window opens. With `keepIn` the picture
    /// is kept in that folder and read back on the next start of the same build of the program
    /// instead of being drawn again; a file that is stale or damaged is drawn again and
    /// replaced.
    static void DrawAhead(std::shared_ptr<const Sprite> sprite, int width, int height,
                          const std::string& keepIn = {});

    /// Looks at the world from `center` with the half-height `orthographicSize`, drawn below a
    /// strip of `topInset` screen units along the top edge; Draw sets it from the main camera.
    void SetView(Vec2 center, float orthographicSize, float topInset = 0);
    /// Output pixels per reference screen unit (0.5 for a 540 x 960 surface).
    float outputScale() const { return outputScale_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    /// The offscreen surface (ARGB8888, rows from the top), null for a window.
    SDL_Surface* surface() const { return surface_; }

  private:
    // The engine's drawing interface (internal/RenderContext.h) over this renderer: what the
    // drawables get, kept out of the renderer's public face.
    class Context;
    // One thing a drawable asked for, with the clip in force and its map to the logical screen.
    struct Command {
        enum class Kind : uint8_t { Sprite, Rect, Text, Triangles };
        Kind kind = Kind::Rect;
        bool clipped = false;
        SDL_Rect clip{};
        Affine2D m;  // local to logical screen (the view included)
        Rect rect;
        Color color;
        const Sprite* sprite = nullptr;  // valid while the picture is drawn; compared by id
        uint64_t spriteId = 0;
        std::string text;
        TextStyle style;
        std::vector<Vertex> vertices;
        bool Same(const Command& o) const;
    };
    // What every command of a picture is drawn against.
    struct Frame {
        int width = 0, height = 0;  // the output in pixels
        float outputScale = 0, rasterScale = 0;
        SDL_Color background{};
        bool operator==(const Frame& o) const;
    };

    Renderer(SDL_Renderer* renderer, SDL_Surface* surface);
    // What the drawables draw, through the context.
    void DrawSprite(const Sprite& sprite, const Affine2D& localToWorld, Rect rect, Color tint);
    void DrawRect(const Affine2D& localToWorld, Rect rect, Color color);
    void DrawText(const std::string& text, const TextStyle& style, const Affine2D& localToWorld,
                  Rect rect, Color color);
    void DrawTriangles(const Sprite* sprite, const std::vector<Vertex>& vertices,
                       const Affine2D& localToWorld);
    void UpdateScale();
    /// The atlas's scale for `outputScale` output pixels per reference screen unit.
    static float RasterScale(float outputScale);
    void Visit(Transform& t);
    Command& Record(Command::Kind kind, const Affine2D& localToWorld);
    // Keeps the command in the picture being written down; outside Draw, draws it at once.
    void Commit(Command& c);
    // The commands [from, to) of the picture being drawn.
    void Run(size_t from, size_t to);
    // Clears the output to black bars around the view's background.
    void ClearToBackground();
    void SetClip(bool clipped, const SDL_Rect& clip);
    // The picture's first `count` commands into the start texture, which is made (or made
    // again at the output's size) as needed. False when there is no such texture.
    bool DrawStart(size_t count);
    // The start texture onto the whole output, bars included.
    void CopyStart();
    void ExecSprite(const Command& c);
    void ExecRect(const Command& c);
    void ExecText(const Command& c);
    void ExecTriangles(const Command& c);
    // Draws `src` of `texture` over `rect` mapped by `m` (local to logical screen, y down).
    void CopyQuad(SDL_Texture* texture, const SDL_Rect& src, int texW, int texH, const Affine2D& m,
                  Rect rect, Color tint);

    SDL_Renderer* renderer_;
    SDL_Surface* surface_ = nullptr;  // owned, with renderer_, in offscreen mode
    std::unique_ptr<SpriteAtlas> atlas_;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<Context> context_;
    std::vector<ClipRegion*> clips_;
    std::vector<Drawable*> drawables_;
    Affine2D worldToScreen_;
    float outputScale_ = 1;
    bool fixCopyExOffset_ = false;
    bool software_ = false;

    // The picture being written down (the first `count_` slots; slots are kept for their
    // buffers) and the last one drawn.
    std::vector<Command> commands_, shown_;
    size_t count_ = 0, shownCount_ = 0;
    bool recording_ = false;
    bool recordClipped_ = false;  // the clip in force while the picture is written down
    SDL_Rect recordClip_{};
    Frame shownFrame_;
    SDL_Color background_{};  // the camera's, for the picture being drawn
    bool haveShown_ = false;
    // The clip set on the SDL renderer.
    bool clipped_ = false;
    SDL_Rect clip_{};
    // The start texture and the commands drawn in it.
    SDL_Texture* start_ = nullptr;
    int startWidth_ = 0, startHeight_ = 0;
    std::vector<Command> started_;
    Frame startFrame_;
    size_t startUsed_ = 0;
};

}  // namespace zv
