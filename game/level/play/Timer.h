#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

class Text;

/// The level clock: shows the running time as minutes:seconds:hundredths and, at a win, keeps
/// the level's best time (packed as minutes x 10000 + seconds x 100 + hundredths).
class Timer : public Behaviour {
  public:
    /// Carries WinStars (the level number).
    Ref<GameObject> winStars;
    /// Elapsed seconds of the running attempt (hint videos add 30 to it).
    float time = 0;
    bool timing = true;
    /// The last displayed parts of `time`; `milliseconds` holds hundredths.
    int minutes = 0, seconds = 0, milliseconds = 0;
    /// The packed time of the finished attempt.
    int currentTime = 0;
    /// The stored best time, read before the first frame (0: none yet).
    int bestTime = 0;
    int levelCount = 0;
    Ref<Text> timeText, levelText;

    /// Stops the clock and keeps the best time (the goal calls it at a win).
    void GetTime();
    /// Restarts the clock from 0.
    void ResetTimer();

    /// "m:ss:hh" for the parts, as the clock shows them.
    static std::string Format(int minutes, int seconds, int hundredths);

    void Start() override;
    void Update() override;
};

}  // namespace zv
