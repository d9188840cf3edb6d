#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zv {

class AudioSource;
class ParticleSystem;

/// The win celebration: four whistles (about 1, 2, 3, 4 s after the win) and four bangs (about
/// 2, 3, 4, 5 s), and two seconds after the win the hand-over to the win picture.
class Fireworcks : public Behaviour {
  public:
    /// The object tagged "ball" when the fireworks were created.
    Ref<GameObject> ball;
    Ref<GameObject> gameplay;
    Ref<ParticleSystem> ps;
    /// The whistles and the bangs: voices of their own, not through the sound registry.
    std::vector<Ref<AudioSource>> wistles, explosions;
    int wistleCount = 0, explosionCount = 0;
    float wTimer = 0, eTimer = 0;
    float eMaxTime = 2;
    bool wistleTiming = true, explosionTiming = true;

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    Routine ShowWinBall();
};

}  // namespace zv
