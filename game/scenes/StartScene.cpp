// The menu "Start" until the level select is built: the levels in a scrolling list, each one
// playable once unlocked.
#include <string>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/core/Constants.h"
#include "game/core/PlayerPrefs.h"
#include "game/menus/ButtonScript.h"
#include "game/scenes/LevelFile.h"
#include "game/scenes/SceneKit.h"

namespace zv {
namespace {

// Sets up the camera and canvas, then fills a scrolling grid with one button per level file.
// Unlock states and stars are read once, here, so later changes show when the scene is built
// again.
void BuildStart(World& w) {
    // Has to come before the loop below reads the unlock states, or a new player would find level
    // 1 closed.
    PlayerPrefs::SetString("Level1Unlocked", Constants::UNLOCKED);

    GameObject* cam = w.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>()->background = Color::Rgb(22, 20, 48);
    GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Transform* ct = &canvas->transform();
    kit::AddImage(kit::Fill("Backdrop", ct), "Sprites/Start/wall_1");
    kit::AddText(kit::Ui("Title", ct, {0, 820}, {1000, 160}), "ZORVANE", 120, true,
                 Color::Rgb(255, 214, 90));

    GameObject* view = kit::Ui("Level List", ct, {0, -90}, {1000, 1560});
    GameObject* content = kit::Ui("Levels", &view->transform(), {0, 0}, {0, 0});
    RectTransform* cr = kit::Rect(content);
    // Anchors and pivot sit on the top edge, so extra height grows downwards and the first row
    // stays at the top.
    cr->SetAnchors({0, 1}, {1, 1});
    cr->SetPivot({0.5f, 1});
    std::vector<int> levels = LevelFile::Available();
    const int perRow = 4;
    const float cell = 240;
    // Rounds up: 9 levels give (9 + 3) / 4 = 3 rows, and the content becomes 3 * 240 + 40 = 760
    // units high.
    int rows = (static_cast<int>(levels.size()) + perRow - 1) / perRow;
    cr->SetSizeDelta({0, rows * cell + 40});
    cr->SetAnchoredPosition({0, 0});
    for (size_t i = 0; i < levels.size(); ++i) {
        int n = levels[i];
        bool open =
            PlayerPrefs::GetString("Level" + std::to_string(n) + "Unlocked") == Constants::UNLOCKED;
        // Centres the four columns on the middle: x is -360, -120, 120 or 360.
        float x = (static_cast<int>(i % perRow) - 1.5f) * cell;
        // Half a cell and a margin of 20 put the first row's centres at -140 and the second row's
        // at -380.
        float y = -static_cast<float>(i / perRow) * cell - cell / 2 - 20;
        GameObject* b = kit::MakeButton(
            "Level " + std::to_string(n), &content->transform(), {0, 0}, {200, 200},
            "Sprites/UI/button",
            [n, open] {
                // Both values are captured by copy, because the loop's variables are gone by the
                // time the button is pressed.
                if (open) World::Current()->LoadScene("Level" + std::to_string(n));
            },
            std::to_string(n), 80);
        RectTransform* br = kit::Rect(b);
        br->SetAnchors({0.5f, 1}, {0.5f, 1});
        br->SetAnchoredPosition({x, y});
        b->GetComponent<Button>()->SetInteractable(open);
        b->AddComponent<ButtonScript>();
        int stars = PlayerPrefs::GetInt("Level" + std::to_string(n) + "Stars");
        for (int s = 0; s < 3; ++s) {
            GameObject* star = kit::Ui("Star", &b->transform(), {(s - 1) * 55.f, -70}, {56, 56});
            kit::AddImage(star, s < stars ? "Sprites/UI/starGold" : "Sprites/UI/starEmpty");
        }
    }
    auto* scroll = view->AddComponent<ScrollRect>();
    // The view is its own viewport, and the taller content moves inside it.
    scroll->SetViewport(kit::Rect(view));
    scroll->SetContent(cr);
}

// The initialiser registers the builder at program start; the constant exists for that effect.
const int kRegistered = RegisterScene(Constants::MAIN_MENU_SCENE, BuildStart);

}  // namespace
}  // namespace zv
