/*
 * Runs the win show on two tracks. Update steps separate timers for the whistles and the bangs,
 * while a routine begun in Start swaps the ball for the win ball, using the objects that Awake
 * looked up.
 */
#include "game/level/effects/Fireworcks.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "game/base/Constants.h"
#include "game/level/play/Gameplay.h"

namespace zv {

namespace {

constexpr int kVoices = 4;
constexpr float kWhistleGap = 1.0f;

// A missing voice is skipped silently; the caller still counts it, so later sounds keep their
// times.
void PlayVoice(const std::vector<Ref<AudioSource>>& voices, int index) {
    if (index < static_cast<int>(voices.size()))
        if (AudioSource* v = voices[static_cast<size_t>(index)].get()) v->Play();
}

}  // namespace

void Fireworcks::Awake() {
    ps = gameObject()->GetComponentInChildren<ParticleSystem>();
    World& w = gameObject()->world();
    gameplay = w.FindWithTag(Constants::MAIN_CAMERA_TAG);
    ball = w.FindWithTag(Constants::BALL_TAG);
}

void Fireworcks::Start() {
    StartRoutine(ShowWinBall());
}

Routine Fireworcks::ShowWinBall() {
    co_await WaitForSeconds(2.0f);
    if (gameplay)
        if (auto* g = gameplay->GetComponent<Gameplay>()) g->SpawnWinBall();
    if (ball) gameObject()->world().Destroy(ball.get());
}

void Fireworcks::Update() {
    const float dt = gameObject()->world().deltaTime();
    if (wistleTiming) {
        wTimer += dt;
        if (wTimer >= kWhistleGap) {
            // After the fourth whistle one more gap passes, and then this track stops for good.
            if (wistleCount == kVoices) {
                wistleTiming = false;
            } else {
                wTimer = 0;
                PlayVoice(wistles, wistleCount);
                ++wistleCount;
            }
        }
    }
    if (explosionTiming) {
        eTimer += dt;
        if (eTimer >= eMaxTime) {
            if (explosionCount == kVoices) {
                explosionTiming = false;
            } else {
                eTimer = 0;
                // Only the first bang waits 2 s; with 1 s gaps after it, each bang follows its
                // whistle by about a second.
                eMaxTime = 1;
                PlayVoice(explosions, explosionCount);
                ++explosionCount;
            }
        }
    }
}

}  // namespace zv
