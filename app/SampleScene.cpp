// A small scene that shows the engine at work without the game: bodies bouncing in a funnel,
// a button that drops another ball, a label that counts them, and a scroll view.
#include <string>

#include "engine/core/World.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/CairoPaths.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace zv {
namespace {

void RegisterSampleSprites() {
    // BuildSample calls this each time it runs, so a later call finds the ball and returns. Both
    // sprites are registered together, which lets one lookup stand for the two.
    if (Sprite::Find("Sample/ball")) return;
    Sprite::Register("Sample/ball", {100, 100}, [](cairo_t* cr, double w, double h) {
        cairo_pattern_t* p =
            cairo_pattern_create_radial(w * 0.35, h * 0.35, 4, w / 2, h / 2, w / 2);
        cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.93, 0.6);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.95, 0.45, 0.1);
        cairo_set_source(cr, p);
        cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * kPi);
        cairo_fill(cr);
        // The context holds its own reference to the pattern since cairo_set_source, so this gives
        // up only the one from its creation.
        cairo_pattern_destroy(p);
    });
    Sprite::Register("Sample/panel", {200, 100}, [](cairo_t* cr, double w, double h) {
        RoundedRectPath(cr, 1, 1, w - 2, h - 2, 24);
        // White, so that one shape serves the button and the rows, each coloured through its
        // Image.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    });
}

/// The button's behaviour: drops a ball and counts.
class Dropper : public Behaviour {
  public:
    // Drop tests label and face before using them, but canvas must be set and alive at every
    // press.
    Ref<Text> label;
    Ref<Image> face;
    Ref<GameObject> canvas;
    std::shared_ptr<PhysicsMaterial2D> bounce;
    int drops = 0;

    // Counts presses, not balls: the four that BuildSample places are left out, so the first press
    // shows 1 with five balls in the scene.
    void Drop() {
        ++drops;
        SpawnBall(canvas->transform(), {0, 700}, bounce);
        if (label) label->text = "Balls dropped: " + std::to_string(drops);
        if (face) face->SetColor(Color::Rgb(60, 170, 90));  // green once pressed
    }

    // Static, so that BuildSample can place the opening balls before a Dropper exists. The
    // position is in the parent's local units.
    static GameObject* SpawnBall(Transform& parent, Vec2 at, std::shared_ptr<PhysicsMaterial2D> m) {
        GameObject* ball = GameObject::Create("ball", &parent);
        ball->SetTag("ball");
        ball->transform().SetLocalPosition({at.x, at.y, 0});
        ball->AddComponent<Image>()->sprite = Sprite::Load("Sample/ball");
        auto* c = ball->AddComponent<CircleCollider2D>();
        // Half the ball sprite's registered width of 100, to match the drawn disc.
        c->SetRadius(50);
        c->SetSharedMaterial(std::move(m));
        // The walls are edges without thickness; continuous detection keeps a fast ball from
        // passing through one between two steps.
        ball->AddComponent<Rigidbody2D>()->SetCollisionDetectionMode(
            CollisionDetectionMode2D::Continuous);
        return ball;
    }
};

// The size is added to the span between the anchors. Where they coincide it is the full size;
// where they stretch along an axis it is the difference from the parent, so the label's -80 makes
// it 80 units narrower than the canvas.
RectTransform* AddRect(GameObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

void BuildSample(World& w) {
    RegisterSampleSprites();
    GameObject* cam = w.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>()->background = Color::Rgb(24, 28, 44);

    GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();

    auto bounce = std::make_shared<PhysicsMaterial2D>();
    bounce->SetBounciness(0.6f);

    // A funnel of two slopes and a floor, drawn as lines along their colliders.
    auto wall = [&](const char* name, std::vector<Vec2> points) {
        GameObject* o = w.CreateObject(name, &canvas->transform());
        o->AddComponent<EdgeCollider2D>()->SetPoints(points);
        auto* line = o->AddComponent<LineRenderer>();
        // The points are local to the object, as the collider's are; read as world positions, the
        // line would leave its edge once the canvas is scaled or moved.
        line->useWorldSpace = false;
        line->points = points;
        line->startWidth = line->endWidth = 14;
        line->color = Color::Rgb(120, 200, 255);
    };
    // The left slope ends at x -120 and the right one begins at x 120, 200 units lower, which
    // leaves a gap wide enough for a ball 100 across to reach the floor.
    wall("left slope", {{-520, 300}, {-120, -300}});
    wall("right slope", {{120, -500}, {300, -400}});
    wall("floor", {{-520, -800}, {520, -800}});

    // Gives (-400, 500), (-310, 630), (-220, 760) and (-130, 890). Neighbours are about 158 units
    // apart, more than a ball's 100, so none start overlapped.
    for (int i = 0; i < 4; ++i)
        Dropper::SpawnBall(canvas->transform(), {-400.f + 90 * i, 500.f + 130 * i}, bounce);

    // The label.
    GameObject* label = w.CreateObject("Label", &canvas->transform());
    AddRect(label, {0, 1}, {1, 1}, {0, -90}, {-80, 100});
    auto* text = label->AddComponent<Text>();
    text->text = "Balls dropped: 0";
    text->fontSize = 56;
    text->bold = true;

    // The button.
    GameObject* button = w.CreateObject("Drop Button", &canvas->transform());
    AddRect(button, {0.5f, 1}, {0.5f, 1}, {-200, -260}, {360, 150});
    auto* face = button->AddComponent<Image>();
    face->sprite = Sprite::Load("Sample/panel");
    face->SetColor(Color::Rgb(60, 110, 220));
    auto* b = button->AddComponent<Button>();
    GameObject* caption = w.CreateObject("Caption", &button->transform());
    AddRect(caption, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* ct = caption->AddComponent<Text>();
    ct->text = "Drop";
    ct->fontSize = 60;
    ct->bold = true;
    auto* dropper = button->AddComponent<Dropper>();
    dropper->label = text;
    dropper->face = face;
    dropper->canvas = canvas;
    dropper->bounce = bounce;
    // The listener keeps a plain pointer, so the Dropper must live as long as the Button; both sit
    // on the same object.
    b->AddListener([dropper] { dropper->Drop(); });

    // The scroll view: a column of coloured rows on the right.
    GameObject* view = w.CreateObject("Scroll View", &canvas->transform());
    auto* viewRect = AddRect(view, {1, 0.5f}, {1, 0.5f}, {-190, 100}, {300, 900});
    auto* bg = view->AddComponent<Image>();
    bg->SetColor(Color::Rgb(40, 46, 70));
    // The content is 12 * 160 = 1920 units tall in a view of 900, so the rows outside the view
    // have to be clipped.
    view->AddComponent<RectMask2D>();
    GameObject* content = w.CreateObject("Content", &view->transform());
    auto* contentRect = AddRect(content, {0, 1}, {1, 1}, {0, 0}, {0, 12 * 160.f});
    // With the pivot on the top edge, position 0 lines the column's top up with the view's, and
    // row 1 shows first.
    contentRect->SetPivot({0.5f, 1});
    for (int i = 0; i < 12; ++i) {
        GameObject* row = w.CreateObject("Row " + std::to_string(i + 1), &content->transform());
        auto* rr = AddRect(row, {0, 1}, {1, 1}, {0, 0}, {0, 0});
        rr->SetPivot({0.5f, 1});
        // The offsets replace the zero size and position given above. Each row gets a slot of 160
        // units less 8 at top and bottom: row 0 runs from -8 down to -152, row 1 from -168 to
        // -312, with 16 units between them.
        rr->SetOffsetMin({16, -160.f * (i + 1) + 8});
        rr->SetOffsetMax({-16, -160.f * i - 8});
        auto* img = row->AddComponent<Image>();
        img->sprite = Sprite::Load("Sample/panel");
        img->SetColor(i % 2 ? Color::Rgb(230, 90, 90) : Color::Rgb(240, 200, 70));
        GameObject* rl = w.CreateObject("Row Label", &row->transform());
        AddRect(rl, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        auto* t = rl->AddComponent<Text>();
        t->text = std::to_string(i + 1);
        t->fontSize = 64;
        t->bold = true;
        t->SetColor(Color::Rgb(30, 30, 40));
    }
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetViewport(viewRect);
    scroll->SetContent(contentRect);
}

// Exists for its initializer, which registers the scene by name during static initialization, so
// that it can be looked up once main runs.
const int kRegistered = RegisterScene("EngineSample", BuildSample);

}  // namespace
}  // namespace zv
