/*
 * Runs the message's hold and fade; each activation starts it afresh.
 */
#include "game/online/InternetMessage.h"

#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace zv {

void InternetMessage::OnEnable() {
    time = 0;
    alpha = 1;
    Paint();
}

void InternetMessage::Update() {
    if (time <= 2) {
        time += Time::deltaTime();
        return;
    }
    // A per-frame step: the fade lasts about 20 frames whatever the frame rate.
    alpha -= 0.05f;
    Paint();
    // Repeated subtraction of 0.05 may not land exactly on 0, so the end is tested just above it,
    // below the last visible step of about 0.05.
    if (alpha <= 0.01f) {
        for (Ref<GameObject>* o :
             {&leaderboardDB, &leaderboardTable, &loadingAnim, &leaderboardBorder})
            if (*o) (*o)->SetActive(false);
        gameObject()->SetActive(false);
    }
}

void InternetMessage::Paint() {
    if (image) image->SetColor(Color{0, 0, 0, alpha});
    if (text) text->SetAlpha(alpha);
}

}  // namespace zv
