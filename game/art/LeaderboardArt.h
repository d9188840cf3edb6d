#pragma once
// The leaderboard window's art: its frame, row backgrounds, medals, hourglass, buttons, loading
// spinner and the sign-in code panel, registered under "Sprites/Leaderboard/...".

namespace zv::art {

/// Width of a table row (and so of the row sprites), in canvas units.
inline constexpr float kLeaderboardRowWidth = 820;

/// Draws and registers the window's sprites; registering again does nothing.
void RegisterLeaderboardArt();

}  // namespace zv::art
