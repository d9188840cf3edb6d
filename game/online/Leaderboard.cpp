#include "game/online/Leaderboard.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/online/InternetMessage.h"
#include "game/scenes/SceneKit.h"

namespace zv {

Ref<Leaderboard> Leaderboard::instance;

void Leaderboard::Awake() {
    instance = this;
    if (!gameObject()->transform().parent()) gameObject()->world().KeepAcrossScenes(gameObject());
    BuildWindow();
}

void Leaderboard::BuildWindow() {
    // The window lies over every scene's own screen, under the advert banner.
    if (!gameObject()->GetComponent<Canvas>())
        gameObject()->AddComponent<Canvas>()->sortingOrder = 800;
    Transform* t = &gameObject()->transform();
    if (!leaderboardDB) {
        GameObject* dark = kit::Fill("Leaderboard DB", t);
        kit::AddImage(dark, "", Color{0.03f, 0.02f, 0.08f, 0.72f})->raycastTarget = true;
        dark->SetActive(false);
        leaderboardDB = dark;
    }
    if (!internetMessage) {
        GameObject* panel = kit::Ui("Internet Message", t, {0, 0}, {860, 240});
        Image* image = kit::AddImage(panel, "", Color::Black());
        image->sprite = Sprite::Create({860, 240}, [](cairo_t* cr, double w, double h) {
            const double r = 48;
            cairo_new_sub_path(cr);
            cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
            cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
            cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
            cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill(cr);
        });
        GameObject* words = kit::Ui("Message Text", &panel->transform(), {0, 0}, {780, 180});
        Text* text =
            kit::AddText(words, "No internet connection\nCheck your connection and try again", 52,
                         true, Color::White());
        auto* message = panel->AddComponent<InternetMessage>();
        message->image = image;
        message->text = text;
        message->leaderboardDB = leaderboardDB;
        message->leaderboardTable = leaderboardTable;
        message->loadingAnim = loadingAnim;
        message->leaderboardBorder = leaderboardBorder;
        panel->SetActive(false);
        internetMessage = panel;
    }
}

void Leaderboard::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

void Leaderboard::ResetCamera() {}

void Leaderboard::ShowInternetMessage() {
    if (!internetMessage) return;
    // Shown again while it fades: it starts over at full opacity.
    if (internetMessage->activeSelf()) internetMessage->SetActive(false);
    internetMessage->SetActive(true);
}

std::string Leaderboard::CalculateIntToStringTime(int time) {
    const int minutes = time / 10000;
    const int seconds = (time / 100) % 100;
    const int hundredths = time % 100;
    auto twoDigits = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return std::to_string(minutes) + ":" + twoDigits(seconds) + ":" + twoDigits(hundredths);
}

}  // namespace zv
