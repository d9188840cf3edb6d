// Review scenes for the art: every registered sprite in a labelled grid on the board backdrop.
// "ArtGallery" holds the balls and the board pieces, "ArtGallery2" the interface, the effects
// and anything else registered.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/art/GameArt.h"
#include "game/base/SceneKit.h"

namespace zv {

namespace {

constexpr int kColumns = 6;
// In canvas units: the six columns take 6 * 176 = 1056 across, and kTop is the distance from the
// canvas's top to the first row.
constexpr float kCellW = 176, kCellH = 236, kPicture = 150, kTop = 170;

// The second page takes whatever is refused here, so a sprite registered under a new folder still
// turns up there.
bool OnFirstPage(const std::string& path) {
    for (const char* prefix :
         {"Sprites/Ball/", "Sprites/Bumper/", "Sprites/Level/", "Sprites/Start/"})
        if (path.rfind(prefix, 0) == 0) return true;
    return false;
}

// "ball2" before "ball10".
bool NaturalLess(const std::string& a, const std::string& b) {
    // The two positions move separately, because equal numbers may differ in length, as in "a07b"
    // and "a7c".
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // The cast is needed: std::isdigit is undefined for negative values other than EOF, and a
        // plain char may be negative.
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            // Whole runs of digits are compared by value, 2 against 10 for "ball2" and "ball10",
            // where single characters would put '1' before '2'. A run must fit in a long, or
            // std::stol throws.
            long na = std::stol(a.substr(i, ei - i)), nb = std::stol(b.substr(j, ej - j));
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One string has run out, and the one with less left comes first: "wall" before "wall_1". "a7"
    // and "a07" both have nothing left and count as equal.
    return a.size() - i < b.size() - j;
}

RectTransform* Place(GameObject* o, Vec2 anchor, Vec2 position, Vec2 size) {
    auto* rt = o->AddComponent<RectTransform>();
    // Both anchors are one point, so the object keeps the given size and does not stretch with its
    // parent as the board does.
    rt->SetAnchors(anchor, anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
}

void AddImage(World& w, Transform& parent, const std::string& path, Vec2 at, Vec2 size) {
    GameObject* o = w.CreateObject(path, &parent);
    Place(o, {0.5f, 0.5f}, at, size);
    auto* image = o->AddComponent<Image>();
    image->sprite = Sprite::Find(path);
    // The box is not shaped to the sprite, so without this the picture would be stretched to fill
    // it.
    image->preserveAspect = true;
}

void BuildPage(World& w, bool first) {
    // Must come first: Sprite::Find and Sprite::Paths below work on what has been registered.
    RegisterGameArt();
    kit::MainCamera(w, Color::Rgb(20, 16, 48));
    GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();

    GameObject* board = w.CreateObject("Board", &canvas->transform());
    auto* boardRect = board->AddComponent<RectTransform>();
    boardRect->SetAnchors({0, 0}, {1, 1});
    boardRect->SetSizeDelta({0, 0});
    board->AddComponent<Image>()->sprite = Sprite::Find("Sprites/Start/wall_1");

    GameObject* title = w.CreateObject("Title", &canvas->transform());
    Place(title, {0.5f, 1}, {0, -70}, {1000, 90});
    auto* titleText = title->AddComponent<Text>();
    titleText->text =
        first ? "Art gallery 1/2: balls and board" : "Art gallery 2/2: interface and effects";
    titleText->resizeTextForBestFit = true;
    titleText->resizeTextMaxSize = 52;
    titleText->resizeTextMinSize = 30;
    titleText->bold = true;

    std::vector<std::string> paths;
    for (const std::string& p : Sprite::Paths())
        if (OnFirstPage(p) == first) paths.push_back(p);
    std::sort(paths.begin(), paths.end(), NaturalLess);

    const float left = (Canvas::kWidth - kColumns * kCellW) / 2;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        // Index 7 is column 1, row 1, so its centre is left + 1.5 * 176 = left + 264 across and
        // 170 + 1.5 * 236 = 524 down. The y is negated when placed, as the cell hangs from the
        // top-left anchor.
        float x = left + (static_cast<float>(i % kColumns) + 0.5f) * kCellW;
        float y = kTop + (static_cast<float>(i / kColumns) + 0.5f) * kCellH;
        GameObject* cell = w.CreateObject("Cell " + path, &canvas->transform());
        Place(cell, {0, 1}, {x, -y}, {kCellW, kCellH});
        // Raised above the cell's centre to leave room for the label at its foot.
        Vec2 picture{0, 16};
        bool tile = path == "Sprites/Level/wall" || path == "Sprites/Level/spikes";
        if (tile) {
            // Two tiles side by side show that the pattern runs on.
            for (int k = 0; k < 2; ++k)
                AddImage(w, cell->transform(), path, {picture.x + (k - 0.5f) * 80, picture.y},
                         {80, kPicture});
        } else {
            AddImage(w, cell->transform(), path, picture, {kPicture, kPicture});
        }
        // Ball skins are shown as in play, under the upright shading.
        bool skin =
            path.rfind("Sprites/Ball/ball", 0) == 0 && path.find("Shadow") == std::string::npos;
        // The shading is itself a sprite in the ball folder, so "Shadow" paths are left out above
        // to keep it from being laid over itself. "starBall" does not match the prefix and is
        // named separately.
        if (skin || path == "Sprites/Ball/starBall")
            AddImage(w, cell->transform(), "Sprites/Ball/ballShadow", picture,
                     {kPicture, kPicture});

        GameObject* label = w.CreateObject("Label", &cell->transform());
        Place(label, {0.5f, 0.5f}, {0, -kCellH / 2 + 24}, {kCellW - 6, 36});
        auto* text = label->AddComponent<Text>();
        // The search starts after "Sprites/", 8 characters long, so "Sprites/Ball/ball2" is
        // labelled "ball2". Without a second slash find gives npos, npos + 1 wraps to 0 and the
        // whole path is shown.
        text->text = path.substr(path.find('/', 8) + 1);
        text->resizeTextForBestFit = true;
        text->resizeTextMinSize = 14;
        text->resizeTextMaxSize = 26;
    }
}

// The constants serve to run RegisterScene during static initialisation; their values are not read
// here.
const int kPage1 = RegisterScene("ArtGallery", [](World& w) { BuildPage(w, true); });
const int kPage2 = RegisterScene("ArtGallery2", [](World& w) { BuildPage(w, false); });

}  // namespace

}  // namespace zv
