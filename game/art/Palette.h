#pragma once
// The named colours of the game's art, in one place. Where two files once gave one name to two
// slightly different shades, both shades stay, each named for what it colours, so that every
// picture keeps its colours to the pixel.
#include "game/art/ArtKit.h"

namespace zv::art {

// Button faces, tabs and cards: the interface, the menus, the boost drawer and the rewards.
inline constexpr Rgb kGreen = Hex(0x3ccf5a);
inline constexpr Rgb kOrange = Hex(0xffa024);
inline constexpr Rgb kGold = Hex(0xffc43a);
inline constexpr Rgb kBlue = Hex(0x3f8cff);
inline constexpr Rgb kIndigo = Hex(0x5a6cf5);
inline constexpr Rgb kPurple = Hex(0x9a5cf0);
inline constexpr Rgb kPink = Hex(0xeb4f9a);
inline constexpr Rgb kTeal = Hex(0x1bb8ae);
inline constexpr Rgb kRed = Hex(0xf0384a);
inline constexpr Rgb kSlate = Hex(0x6a6f9c);
/// The night-blue ink of dark details on light faces.
inline constexpr Rgb kInk = Hex(0x1e1650);

// Walls and blocks share one lavender stone.
inline constexpr Rgb kStoneLight = Hex(0xd9d4ff);
inline constexpr Rgb kStoneTop = Hex(0xaaa2f2);
inline constexpr Rgb kStoneMid = Hex(0x7d72d6);
inline constexpr Rgb kStoneLow = Hex(0x5a4fae);
inline constexpr Rgb kStoneDark = Hex(0x2c2568);
inline constexpr Rgb kStoneOutline = Hex(0x17123d);

// Steel for the board's hazards and the cup's lids; red marks what hurts.
inline constexpr Rgb kSteelLight = Hex(0xf0f3fb);
inline constexpr Rgb kSteel = Hex(0xb4bbd0);
inline constexpr Rgb kSteelDark = Hex(0x5d6482);
inline constexpr Rgb kHazardRed = Hex(0xf0323f);
inline constexpr Rgb kHazardRedDark = Hex(0x9c0d1e);
/// The near-black of the hazards' and the mechanisms' bolts, slots and outlines.
inline constexpr Rgb kSteelInk = Hex(0x1a1830);

// The timed mechanisms (gear gates, electric barriers) and the boost drawer: a steel a shade
// cooler than the board's, the gate's warning yellow and the barrier's charge.
inline constexpr Rgb kMachineSteelLight = Hex(0xe8ecf6);
inline constexpr Rgb kMachineSteel = Hex(0xb4bcd2);
inline constexpr Rgb kMachineSteelDark = Hex(0x5c6380);
inline constexpr Rgb kWarningYellow = Hex(0xffc21e);
inline constexpr Rgb kElectric = Hex(0x6fe6ff);

// The cup's gold (and the re-entry marker's edge).
inline constexpr Rgb kCupGoldLight = Hex(0xfff1a8);
inline constexpr Rgb kCupGold = Hex(0xf5b921);
inline constexpr Rgb kCupGoldDark = Hex(0xa8650a);
inline constexpr Rgb kCupGoldDeep = Hex(0x6a3a05);

// The gold of the prizes (the reward coin, the gold star) and the gift's ribbon.
inline constexpr Rgb kPrizeGold = Hex(0xffc928);
inline constexpr Rgb kPrizeGoldDeep = Hex(0xe07a00);
inline constexpr Rgb kRibbon = Hex(0xffd447);

}  // namespace zv::art
