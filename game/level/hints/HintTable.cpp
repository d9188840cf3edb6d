/*
 * Holds the hint script of the levels as data: which bumpers a step places and which Level methods
 * it calls to switch hazards off. Level::ApplyStep looks a level up through For and plays one step
 * per call. S, D and Board only keep the rows short, and the rows are built on the first lookup.
 * Hazards are stored as pointers to Level methods without arguments, so a new kind of hazard
 * operation needs such a method in Level first.
 */
#include "game/level/hints/HintTable.h"

#include <map>

namespace zv {

namespace {

using L = Level;
using Step = HintTable::Step;

// Shorthands for the table: S(k) places k bumpers, S(k, {ops}) also switches dangers off.
Step S(int k, std::vector<HintTable::Operation> ops = {}) {
    // The count is a running total, not an addition, because the board is cleared before a step is
    // applied. S(3) after S(2) therefore places bumpers 1 to 3 again, and S(3, {op}) keeps the
    // same three while it runs the operation.
    return Step{k, std::move(ops)};
}
// A step with no bumpers. Applying it still clears the board, so bumpers the player has placed are
// taken off as well.
Step D(std::vector<HintTable::Operation> ops) {
    return Step{0, std::move(ops)};
}
// Barrier sets that several levels switch off in one step.
const std::vector<HintTable::Operation> kAllTeslas = {
    &L::StopTesla1, &L::StopTesla2, &L::StopTesla3, &L::StopTesla4, &L::StopTesla5, &L::StopTesla6};
// Copied into the rows that use it, so the first lookup must come after this file's globals have
// been initialised, not from another file's static initialiser.
const std::vector<HintTable::Operation> kTeslas1to4 = {&L::StopTesla1, &L::StopTesla2,
                                                       &L::StopTesla3, &L::StopTesla4};

// Kinds for n bumpers that are all offsets from the board: Board(4) is "bbbb".
std::string Board(int n) {
    return std::string(static_cast<size_t>(n), 'b');
}

// A row reads: level, steps, kinds, fixed solution. Level 17 places one, two, then three bumpers,
// and its fourth step places the same three and stops the cup; "wbw" says that only the second is
// a board offset. In these rows the highest bumper count equals the length of kinds, and where
// coordinates are given their number and their true or false flags match kinds too. Keep all three
// in agreement when editing. The map keeps the first row for a repeated level number and silently
// drops a later one.
const std::map<int, HintTable::Entry>& Table() {
    static const std::map<int, HintTable::Entry> table = {
        {2, {{S(1)}, "b", {{3.314163f, 12.7f, true}}}},
        {3, {{S(1)}, Board(1), {}}},
        {4, {{S(1), S(2)}, Board(2), {}}},
        {5, {{S(1), S(2)}, Board(2), {}}},
        {6, {{S(1), S(2)}, Board(2), {}}},
        {7, {{S(1), S(2)}, "wb", {{-1.52f, 3.2f, false}, {3.466945f, 4.2f, true}}}},
        {8, {{D({&L::StopRotatingSaw1}), S(1)}, "w", {}}},
        {9,
         {{D({&L::StopRotatingSaw1}), D({&L::StopRotatingSaw2}), S(1), S(2), S(3)},
          "wwb",
          {{3.7f, 4.5f, false}, {-3.f, -1.5f, false}, {2.46778f, 5.133222f, true}}}},
        {10, {{D({&L::StopRotatingSaw1}), D({&L::StopRotatingSaw3}), S(1), S(2)}, "ww", {}}},
        {11, {{D({&L::StopHorizontalMoveWin}), S(1), S(2)}, "ww", {}}},
        {12,
         {{D({&L::StopHorizontalMoveWin}), D({&L::StopRotatingSaw1}), S(1), S(2)}, Board(2), {}}},
        {13,
         {{D({&L::StopHorizontalMoveWin}), D({&L::StopHorizontalMoveSaw1}), S(1), S(2)},
          Board(2),
          {}}},
        {14,
         {{D({&L::StopHorizontalMoveWin}), D({&L::StopHorizontalMoveSaw1}),
           D({&L::StopHorizontalMoveSaw2}), D({&L::StopHorizontalMoveSaw3}), S(1), S(2)},
          "ww",
          {}}},
        {15,
         {{D({&L::StopHorizontalMoveWin}), D({&L::StopRotatingSaw1}), D({&L::StopRotatingSaw3}),
           S(1), S(2)},
          "ww",
          {}}},
        {16, {{S(1), S(2), S(3)}, "wbw", {}}},
        {17, {{S(1), S(2), S(3), S(3, {&L::StopHorizontalMoveWin})}, "wbw", {}}},
        {18, {{S(1), S(2), S(3), S(3, {&L::StopHorizontalMoveWin})}, "wbw", {}}},
        {19, {{S(1), S(2)}, Board(2), {}}},
        {20, {{S(1), S(2), S(3), S(4)}, Board(4), {}}},
        {21, {{D({&L::LidOff}), D({&L::StopHorizontalMoveWin}), S(1), S(2)}, "wb", {}}},
        {22,
         {{D({&L::StopRotatingSaw1}), D({&L::LidOff}), D({&L::StopHorizontalMoveWin}), S(1), S(2)},
          "ww",
          {}}},
        {23,
         {{D({&L::StopRotatingSaw1}), D({&L::StopRotatingSaw2}), D({&L::LidOff}),
           D({&L::StopHorizontalMoveWin}), S(1), S(2)},
          "ww",
          {}}},
        {24,
         {{D({&L::LidOff}), D({&L::StopHorizontalMoveWin}),
           D({&L::StopHorizontalMoveSaw1, &L::StopHorizontalMoveSaw2, &L::StopHorizontalMoveSaw3}),
           S(1), S(2)},
          "ww",
          {}}},
        {25, {{D({&L::StopGear})}, "", {}}},
        {26, {{D({&L::StopGear}), D({&L::LidOff})}, "", {}}},
        {27,
         {{S(1), S(2), S(2, {&L::StopGear}), S(3), S(4), S(4, {&L::LidOff})},
          "bbbb",
          {{1.445547f, 35.84964f, true},
           {-4.19719f, 26.16684f, true},
           {1.512325f, 15.81626f, true},
           {-4.130412f, 4.797892f, true}}}},
        {28, {{S(1), S(2), S(2, {&L::StopGear, &L::LidOff})}, Board(2), {}}},
        {29, {{S(1), S(2), S(3), S(4), S(5), S(5, {&L::StopGear})}, Board(5), {}}},
        {30, {{S(1), S(2), S(3), S(3, {&L::StopHorizontalMoveWin}), S(4)}, Board(4), {}}},
        {31,
         {{D({&L::StopRotatingSaw2, &L::StopRotatingSaw3, &L::StopRotatingSaw4}),
           D({&L::StopRotatingSaw6, &L::StopRotatingSaw7, &L::StopRotatingSaw8}), D({&L::StopGear}),
           D({&L::LidOff}), D({&L::StopHorizontalMoveWin}), S(1), S(2)},
          Board(2),
          {}}},
        {32, {{S(1), S(2), S(3), S(4), S(5), S(6)}, Board(6), {}}},
        {33,
         {{S(1), S(2), S(3), S(4), S(5), S(5, {&L::StopHorizontalMoveWin}), S(6)}, Board(6), {}}},
        {34,
         {{S(1), S(2), S(3), S(4), S(5), S(5, {&L::LidOff}), S(5, {&L::StopHorizontalMoveWin}),
           S(6)},
          Board(6),
          {}}},
        {35,
         {{D({&L::StopTesla1}), D({&L::StopGear}), D({&L::StopTesla2}), D({&L::LidOff})}, "", {}}},
        {36,
         {{D({&L::StopTesla1, &L::StopTesla2}), D({&L::StopGear}),
           D({&L::StopTesla3, &L::StopTesla4}), D({&L::LidOff})},
          "",
          {}}},
        {37, {{S(1), S(2), S(2, kTeslas1to4), S(2, {&L::LidOff})}, Board(2), {}}},
        {38, {{S(1), S(2), S(3), S(4), S(4, kTeslas1to4), S(4, {&L::LidOff})}, Board(4), {}}},
        {39,
         {{S(1), S(2), S(3), S(4), S(4, kTeslas1to4), S(4, {&L::LidOff}),
           S(4, {&L::StopHorizontalMoveWin})},
          Board(4),
          {}}},
        {40,
         {{S(1), S(2), S(3), S(4), S(5), S(6), S(6, {&L::LidOff}),
           S(6, {&L::StopTesla1, &L::StopTesla2}), S(6, {&L::StopHorizontalMoveWin})},
          "bbbbbb",
          {{1.332578f, 35.70759f, true},
           {-3.516519f, 32.10441f, true},
           {4.458453f, 25.12482f, true},
           {1.335306f, 16.93671f, true},
           {-4.7019f, 12.53564f, true},
           {4.706318f, 5.941969f, true}}}},
        {41,
         {{S(1), S(2), S(3), S(4), S(4, {&L::LidOff}), S(4, {&L::StopTesla1, &L::StopTesla2}),
           S(4, {&L::StopHorizontalMoveWin})},
          Board(4),
          {}}},
        {42,
         {{S(1), S(2), S(2, {&L::LidOff}),
           S(2, {&L::LidOff, &L::StopTesla1, &L::StopTesla2, &L::StopTesla3}),
           S(2, {&L::LidOff, &L::StopTesla4, &L::StopTesla5, &L::StopTesla6})},
          Board(2),
          {}}},
        {43,
         {{S(1), S(2), S(3), S(4), S(5), S(6), S(6, {&L::LidOff}), S(6, kAllTeslas)},
          Board(6),
          {}}},
        {44, {{S(1), S(2), S(3), S(4), S(5), S(6), S(7), S(7, kAllTeslas)}, Board(7), {}}},
        {45,
         {{S(1), S(2), S(3), S(4), S(5), S(5, {&L::StopTesla4, &L::StopTesla5, &L::StopTesla6})},
          Board(5),
          {}}},
        {46,
         {{S(1), S(2), S(3), S(4), S(5), S(6), S(6, {&L::StopHorizontalMoveWin}),
           S(6, {&L::LidOff, &L::StopTesla2, &L::StopTesla5})},
          Board(6),
          {}}},
        {47,
         {{S(1), S(2), S(3), S(4), S(5), S(6), S(6, {&L::StopHorizontalMoveWin})}, Board(6), {}}},
        {48, {{S(1), S(2), S(2, {&L::LidOff, &L::StopGear})}, Board(2), {}}},
        {49,
         {{S(1), S(1, {&L::LidOff}), S(1, {&L::StopHorizontalMoveWin}), S(2),
           S(2, {&L::StopTesla1, &L::StopTesla3, &L::StopTesla4, &L::StopTesla6})},
          Board(2),
          {}}},
        {50, {{D({&L::StopHorizontalMoveWin}), D({&L::LidOff}), D({&L::StopGear})}, "", {}}},
    };
    // The map is built once and never changed afterwards, so pointers to its entries stay valid
    // until the program shuts down.
    return table;
}

}  // namespace

// Counts steps from the front until one places a bumper. Level 9 starts with two saw steps and
// then S(1), which gives 2; level 17 starts with S(1), which gives 0.
int HintTable::Entry::leadingDangerSteps() const {
    int n = 0;
    // The size check comes first because some levels, such as 25 and 36, have no bumper step at
    // all; for them the result is the full number of steps.
    while (n < static_cast<int>(steps.size()) && steps[n].bumpers == 0)
        ++n;
    return n;
}

const HintTable::Entry* HintTable::For(int n) {
    const auto& table = Table();
    auto it = table.find(n);
    // Level 1 has no row, so null is an ordinary answer that callers must check for.
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace zv
