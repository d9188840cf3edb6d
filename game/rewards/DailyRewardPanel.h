#pragma once

namespace zv {

class GameObject;
class Transform;

/// Builds the daily reward table under the menu's screen canvas: a dimmed layer holding the
/// panel with the four totals, the countdown, the ten days (claimed marks, rewards, the hand)
/// and a close button. It is built hidden; the menu shows it (by itself when a claim is ready).
/// Returns the table's object, which carries DailyReward.
GameObject* BuildDailyRewardPanel(Transform* canvas);

}  // namespace zv
