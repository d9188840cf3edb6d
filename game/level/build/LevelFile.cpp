/*
 * Turns level JSON into a LevelData, or refuses it with one line that names the field and what is
 * wrong. Parse and Load both go through Read, which parses the text while a FieldTracker follows
 * the position, hands the document to ParseLevel and compares the level number with the file name.
 * ParseLevel runs one parser per section over a shared LevelData. The small helpers look up,
 * type-check and range-check values and throw FieldError at the first problem, which Read turns
 * into the refusal. The remaining functions map level numbers to paths and find the files that
 * exist.
 */
#include "game/level/build/LevelFile.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_set>
#include <utility>

#include "engine/app/Paths.h"
#include "engine/core/Log.h"

namespace zv {

namespace {

using nlohmann::json;

/// A field error: what is wrong with which field. Thrown inside the parser only, caught at its
/// edge and turned into the one log line.
struct FieldError {
    std::string field, what;
};

// Ends the parse at the first bad field: the throw unwinds through the section parsers to Read.
// Because it never returns, callers use a pointer or value right after the check without an else
// branch.
[[noreturn]] void Fail(const std::string& field, const std::string& what) {
    throw FieldError{field, what};
}

// Gives a pointer into the parsed document, valid while that document lives, or null when the key
// is absent. A key written with the value null counts as present, so the typed readers refuse it
// instead of falling back to their default.
const json* Find(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

float Number(const json& v, const std::string& field) {
    if (!v.is_number()) Fail(field, "must be a number");
    // Read as a double first, so that the limit is tested before the narrowing to float. A
    // magnitude above a million is refused with the same words as a non-finite value.
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e6) Fail(field, "must be a finite number");
    return static_cast<float>(d);
}

// The default decides whether the field is optional: std::nullopt makes its absence an error,
// while a value takes its place. `path` ends in a dot or is empty at the top level, so path + key
// is the full name, as in "cup." + "lidOpen".
float Number(const json& obj, const char* key, const std::string& path, std::optional<float> def) {
    const json* v = Find(obj, key);
    if (!v) {
        if (def) return *def;
        Fail(path + key, "is missing");
    }
    return Number(*v, path + key);
}

int Int(const json& obj, const char* key, const std::string& path, std::optional<int> def) {
    const json* v = Find(obj, key);
    if (!v) {
        if (def) return *def;
        Fail(path + key, "is missing");
    }
    // A number written with a fraction or an exponent, such as 3.0, is stored as floating point
    // and refused here even though its value is whole.
    if (!v->is_number_integer()) Fail(path + key, "must be a whole number");
    // Unsigned above INT64_MAX, or beyond int: read as int it would wrap to another number.
    const bool fits = v->is_number_unsigned()
                          ? v->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)
                          : v->get<std::int64_t>() >= INT_MIN && v->get<std::int64_t>() <= INT_MAX;
    // Negative numbers are stored as signed and take the second test. 3000000000 is stored as
    // unsigned, exceeds INT_MAX (2147483647) and is refused.
    if (!fits) Fail(path + key, "is out of range");
    return v->get<int>();
}

bool Bool(const json& obj, const char* key, const std::string& path, bool def) {
    const json* v = Find(obj, key);
    if (!v) return def;
    if (!v->is_boolean()) Fail(path + key, "must be true or false");
    return v->get<bool>();
}

Vec2 Point(const json& v, const std::string& field) {
    if (!v.is_array() || v.size() != 2) Fail(field, "must be a pair [x, y]");
    // A braced list is evaluated left to right, so when both coordinates are bad it is x, field
    // [0], that gets reported.
    return {Number(v[0], field + "[0]"), Number(v[1], field + "[1]")};
}

Vec2 Point(const json& obj, const char* key, const std::string& path) {
    const json* v = Find(obj, key);
    if (!v) Fail(path + key, "is missing");
    return Point(*v, path + key);
}

/// The list `key` (empty when absent), refused when it holds more than `most` items: far more
/// than any level needs, and few enough that the physics of a board stays quick.
const json& Array(const json& obj, const char* key, const std::string& path, size_t most) {
    // Static, so that a reference can be returned for an absent key; a local list would be gone
    // before the caller loops over it.
    static const json empty = json::array();
    const json* v = Find(obj, key);
    if (!v) return empty;
    if (!v->is_array()) Fail(path + key, "must be a list");
    if (v->size() > most)
        Fail(path + key, "lists " + std::to_string(v->size()) + " items (at most " +
                             std::to_string(most) + ")");
    return *v;
}

void CheckObject(const json& v, const std::string& field) {
    if (!v.is_object()) Fail(field, "must be an object");
}

// Refuses a key outside `known`, so that a misspelt optional field is reported instead of silently
// taking its default: "rotatng" in a saw group would otherwise leave the group not rotating. A new
// field has to be added to the list of its object as well as read, or files that use it are
// refused.
void CheckKeys(const json& obj, const std::string& path, std::initializer_list<const char*> known) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string& k = it.key();
        if (std::find_if(known.begin(), known.end(), [&](const char* n) { return k == n; }) ==
            known.end())
            Fail(path + k, "is not a known field");
    }
}

// Everything on a board stays inside it, with a little room outside the view's sides.
void CheckOnBoard(Vec2 p, const LevelData& d, const std::string& field) {
    if (p.x < -7 || p.x > 7) Fail(field, "lies outside the board (x must be within -7..7)");
    // The upper limit follows the screen count: one screen allows y from -2 to 22, two screens
    // from -2 to 42. That is why `screens` must be set before any position is checked.
    if (p.y < -2 || p.y > d.boardHeight() + 2)
        Fail(field, "lies outside the board (y must be within -2.." +
                        std::to_string(static_cast<int>(d.boardHeight()) + 2) + ")");
}

std::optional<LevelData::Slide> ParseSlide(const json& obj, const std::string& path) {
    const json* v = Find(obj, "slide");
    // Unlike the other optional fields, a slide may also be written as null, which means the same
    // as leaving it out.
    if (!v || v->is_null()) return std::nullopt;
    CheckObject(*v, path + "slide");
    std::string p = path + "slide.";
    CheckKeys(*v, p, {"left", "right", "speed"});
    LevelData::Slide s;
    s.left = Number(*v, "left", p, std::nullopt);
    s.right = Number(*v, "right", p, std::nullopt);
    s.speed = Number(*v, "speed", p, std::nullopt);
    // Equal ends are refused too, so a slide that is present has a width above zero and, with the
    // next check, a speed above zero.
    if (s.left >= s.right) Fail(p + "left", "must be less than right");
    if (s.speed <= 0) Fail(p + "speed", "must be above 0");
    return s;
}

/// The level number, its screens and its bumper allowance.
void ParseCounts(const json& root, LevelData& d) {
    if (!root.is_object()) Fail("(top)", "must be an object");
    // "comment" is listed only so that a file may carry one; nothing reads it.
    CheckKeys(root, "",
              {"level", "screens", "bumperCount", "bumpersForTreeStar", "drop", "reentry", "walls",
               "cup", "spikes", "saws", "sawGroups", "spikeWheels", "gears", "barriers", "solution",
               "hint", "comment"});
    d.level = Int(root, "level", "", std::nullopt);
    if (d.level < 1 || d.level > 50) Fail("level", "must be from 1 to 50");
    d.screens = Int(root, "screens", "", 1);
    if (d.screens != 1 && d.screens != 2) Fail("screens", "must be 1 or 2");
    d.bumperCount = Int(root, "bumperCount", "", std::nullopt);
    if (d.bumperCount < 0 || d.bumperCount > 20) Fail("bumperCount", "must be from 0 to 20");
    d.bumpersForTreeStar = Int(root, "bumpersForTreeStar", "", std::nullopt);
    // Relies on bumperCount having been read and checked just above: with a bumperCount of 3, the
    // values 0 to 3 pass and 4 is refused.
    if (d.bumpersForTreeStar < 0 || d.bumpersForTreeStar > d.bumperCount)
        Fail("bumpersForTreeStar", "must be from 0 to bumperCount");
}

/// Where the ball drops in and where it comes back in on the lowest screen.
void ParseDropAndReentry(const json& root, LevelData& d) {
    // The whole object may be absent, and so may its x; both leave the drop at 0, the middle of
    // the board.
    if (const json* drop = Find(root, "drop")) {
        CheckObject(*drop, "drop");
        CheckKeys(*drop, "drop.", {"x"});
        d.dropX = Number(*drop, "x", "drop.", 0.f);
        if (std::fabs(d.dropX) > 5.1f) Fail("drop.x", "must be within -5.1..5.1 (in view)");
    }
    if (const json* re = Find(root, "reentry")) {
        CheckObject(*re, "reentry");
        CheckKeys(*re, "reentry.", {"side", "x"});
        d.reentryX = Number(*re, "x", "reentry.", 0.f);
        if (std::fabs(d.reentryX) > 5.1f) Fail("reentry.x", "must be within -5.1..5.1 (in view)");
        // At most one of the two flags gets set. "none" and an absent side both leave them false,
        // while any other string is refused.
        if (const json* side = Find(*re, "side")) {
            if (!side->is_string()) Fail("reentry.side", "must be \"none\", \"left\" or \"right\"");
            std::string s = side->get<std::string>();
            if (s == "left")
                d.left = true;
            else if (s == "right")
                d.right = true;
            else if (s != "none")
                Fail("reentry.side", "must be \"none\", \"left\" or \"right\"");
        }
    }
}

/// The walls: edge chains and boxes.
void ParseWalls(const json& root, LevelData& d) {
    const json& walls = Array(root, "walls", "", LevelFile::kMaxWalls);
    for (size_t i = 0; i < walls.size(); ++i) {
        // The prefix ends in a dot so that a key can be appended directly, giving "walls[2].size".
        // Where the item itself is at fault, substr cuts the dot off again and leaves "walls[2]".
        std::string p = "walls[" + std::to_string(i) + "].";
        const json& w = walls[i];
        CheckObject(w, p.substr(0, p.size() - 1));
        LevelData::Wall wall;
        // The keys present choose the kind, as there is no field for it. "points" is looked for
        // first, and its key list then refuses "size", so a wall with both is an error and not a
        // chain with leftovers.
        if (const json* pts = Find(w, "points")) {
            CheckKeys(w, p, {"points"});
            wall.kind = LevelData::Wall::Kind::Chain;
            if (!pts->is_array() || pts->size() < 2)
                Fail(p + "points", "must list at least two points");
            if (pts->size() > LevelFile::kMaxPoints)
                Fail(p + "points", "lists " + std::to_string(pts->size()) + " items (at most " +
                                       std::to_string(LevelFile::kMaxPoints) + ")");
            for (size_t k = 0; k < pts->size(); ++k) {
                Vec2 pt = Point((*pts)[k], p + "points[" + std::to_string(k) + "]");
                CheckOnBoard(pt, d, p + "points[" + std::to_string(k) + "]");
                // Only neighbours are compared, so a chain may return to its first point and
                // close. A point at (1.005, 2) after (1, 2) is 0.005 away, below 0.01, and is
                // refused.
                if (!wall.points.empty() && (pt - wall.points.back()).Length() < 0.01f)
                    Fail(p + "points[" + std::to_string(k) + "]", "repeats the point before it");
                wall.points.push_back(pt);
            }
        } else if (Find(w, "size")) {
            CheckKeys(w, p, {"center", "size", "angle"});
            wall.kind = LevelData::Wall::Kind::Box;
            wall.center = Point(w, "center", p);
            CheckOnBoard(wall.center, d, p + "center");
            wall.size = Point(w, "size", p);
            // Width and height must both exceed 0.05, which also rules out zero and negative
            // sizes.
            if (wall.size.x <= 0.05f || wall.size.y <= 0.05f)
                Fail(p + "size", "must be above 0.05 in both directions");
            wall.angle = Number(w, "angle", p, 0.f);
        } else {
            Fail(p.substr(0, p.size() - 1), "needs \"points\" (an edge chain) or \"size\" (a box)");
        }
        d.walls.push_back(std::move(wall));
    }
}

/// The goal cup: its place, its slide and its lids.
void ParseCup(const json& root, LevelData& d) {
    // The cup is the one board piece a file must contain; the lists of walls, spikes, saws and the
    // rest may be left out and then count as empty.
    const json* cup = Find(root, "cup");
    if (!cup) Fail("cup", "is missing");
    CheckObject(*cup, "cup");
    CheckKeys(*cup, "cup.", {"position", "slide", "lids", "lidOpen", "lidClose"});
    d.cup.position = Point(*cup, "position", "cup.");
    CheckOnBoard(d.cup.position, d, "cup.position");
    d.cup.slide = ParseSlide(*cup, "cup.");
    d.cup.lids = Bool(*cup, "lids", "cup.", false);
    d.cup.lidOpen = Number(*cup, "lidOpen", "cup.", 2.f);
    d.cup.lidClose = Number(*cup, "lidClose", "cup.", 2.f);
    if (d.cup.lidOpen < 0 || d.cup.lidClose < 0) Fail("cup.lidOpen", "lid times must be >= 0");
}

/// The spike rows.
void ParseSpikes(const json& root, LevelData& d) {
    const json& spikes = Array(root, "spikes", "", LevelFile::kMaxSpikes);
    for (size_t i = 0; i < spikes.size(); ++i) {
        std::string p = "spikes[" + std::to_string(i) + "].";
        CheckObject(spikes[i], p.substr(0, p.size() - 1));
        CheckKeys(spikes[i], p, {"position", "width", "angle"});
        LevelData::Spike s;
        s.position = Point(spikes[i], "position", p);
        CheckOnBoard(s.position, d, p + "position");
        s.width = Number(spikes[i], "width", p, 1.f);
        // The limits are checked after the default is applied, here and in the other sections, so
        // a default must lie within its own range.
        if (s.width < 0.2f || s.width > 12) Fail(p + "width", "must be within 0.2..12");
        s.angle = Number(spikes[i], "angle", p, 0.f);
        d.spikes.push_back(s);
    }
}

/// The saws on their own and the saw groups.
void ParseSaws(const json& root, LevelData& d) {
    // Shared by loose saws and saws in a group. A group's saws hold offsets from the group's
    // centre, so the board limits would not fit them and `relative` skips that check.
    auto parseSaw = [&](const json& v, const std::string& p, bool relative) {
        CheckObject(v, p.substr(0, p.size() - 1));
        CheckKeys(v, p, {"position", "radius"});
        LevelData::Saw s;
        s.position = Point(v, "position", p);
        if (!relative) CheckOnBoard(s.position, d, p + "position");
        s.radius = Number(v, "radius", p, 0.6f);
        if (s.radius < 0.2f || s.radius > 3) Fail(p + "radius", "must be within 0.2..3");
        return s;
    };
    const json& saws = Array(root, "saws", "", LevelFile::kMaxSaws);
    for (size_t i = 0; i < saws.size(); ++i)
        d.saws.push_back(parseSaw(saws[i], "saws[" + std::to_string(i) + "].", false));

    const json& groups = Array(root, "sawGroups", "", LevelFile::kMaxSawGroups);
    for (size_t i = 0; i < groups.size(); ++i) {
        std::string p = "sawGroups[" + std::to_string(i) + "].";
        const json& g = groups[i];
        CheckObject(g, p.substr(0, p.size() - 1));
        CheckKeys(g, p, {"id", "position", "rotating", "rotationZ", "angle", "slide", "saws"});
        LevelData::SawGroup sg;
        // Without an id a group gets its place in the list, counted from 1.
        sg.id = Int(g, "id", p, static_cast<int>(i) + 1);
        // Default ids take part in this check: if the first group is given id 2 and the second has
        // none, the second defaults to 2 and is refused.
        for (auto& other : d.sawGroups)
            if (other.id == sg.id) Fail(p + "id", "repeats the id of another saw group");
        sg.position = Point(g, "position", p);
        CheckOnBoard(sg.position, d, p + "position");
        sg.rotating = Bool(g, "rotating", p, false);
        sg.rotationZ = Number(g, "rotationZ", p, 0.f);
        sg.angle = Number(g, "angle", p, 0.f);
        sg.slide = ParseSlide(g, p);
        // The limit on saws applies to each group separately and not to the sum over the groups.
        const json& gs = Array(g, "saws", p, LevelFile::kMaxSaws);
        // Catches a missing list as well as an empty one, since Array returns an empty list for an
        // absent key.
        if (gs.empty()) Fail(p + "saws", "must list at least one saw");
        for (size_t k = 0; k < gs.size(); ++k)
            sg.saws.push_back(parseSaw(gs[k], p + "saws[" + std::to_string(k) + "].", true));
        d.sawGroups.push_back(std::move(sg));
    }
}

/// The spike wheels.
void ParseSpikeWheels(const json& root, LevelData& d) {
    const json& wheels = Array(root, "spikeWheels", "", LevelFile::kMaxSpikeWheels);
    for (size_t i = 0; i < wheels.size(); ++i) {
        std::string p = "spikeWheels[" + std::to_string(i) + "].";
        CheckObject(wheels[i], p.substr(0, p.size() - 1));
        CheckKeys(wheels[i], p, {"position", "radius"});
        LevelData::SpikeWheel s;
        s.position = Point(wheels[i], "position", p);
        CheckOnBoard(s.position, d, p + "position");
        s.radius = Number(wheels[i], "radius", p, 0.6f);
        if (s.radius < 0.2f || s.radius > 3) Fail(p + "radius", "must be within 0.2..3");
        d.spikeWheels.push_back(s);
    }
}

/// The gear gates.
void ParseGears(const json& root, LevelData& d) {
    const json& gears = Array(root, "gears", "", LevelFile::kMaxGears);
    for (size_t i = 0; i < gears.size(); ++i) {
        std::string p = "gears[" + std::to_string(i) + "].";
        CheckObject(gears[i], p.substr(0, p.size() - 1));
        CheckKeys(
            gears[i], p,
            {"id", "position", "radius", "angle", "turn", "wait", "spacing", "pause", "step"});
        LevelData::Gear g;
        // The default id is the gear's place in the list, counted from 1, as for saw groups and
        // barriers.
        g.id = Int(gears[i], "id", p, static_cast<int>(i) + 1);
        g.position = Point(gears[i], "position", p);
        CheckOnBoard(g.position, d, p + "position");
        g.radius = Number(gears[i], "radius", p, 1.f);
        g.angle = Number(gears[i], "angle", p, 0.f);
        g.turn = Number(gears[i], "turn", p, 90.f);
        g.wait = Number(gears[i], "wait", p, 1.f);
        g.spacing = Number(gears[i], "spacing", p, 1.6f);
        g.pause = Number(gears[i], "pause", p, 4.f);
        g.step = Number(gears[i], "step", p, 2.f);
        if (g.radius < 0.3f || g.radius > 3) Fail(p + "radius", "must be within 0.3..3");
        if (g.spacing < 0) Fail(p + "spacing", "must be >= 0");
        if (g.pause < 0) Fail(p + "pause", "must be >= 0");
        // Zero is refused here but allowed for spacing and pause: a gear may move without resting,
        // yet it must turn by some amount each frame.
        if (g.step <= 0 || g.step > 30) Fail(p + "step", "must be above 0 and at most 30");
        d.gears.push_back(g);
    }
}

/// The electric barriers.
void ParseBarriers(const json& root, LevelData& d) {
    const json& barriers = Array(root, "barriers", "", LevelFile::kMaxBarriers);
    for (size_t i = 0; i < barriers.size(); ++i) {
        std::string p = "barriers[" + std::to_string(i) + "].";
        CheckObject(barriers[i], p.substr(0, p.size() - 1));
        CheckKeys(barriers[i], p, {"id", "from", "to", "delay"});
        LevelData::Barrier b;
        b.id = Int(barriers[i], "id", p, static_cast<int>(i) + 1);
        b.from = Point(barriers[i], "from", p);
        b.to = Point(barriers[i], "to", p);
        CheckOnBoard(b.from, d, p + "from");
        // Both ends have to lie on the board, and the error names the end that does not.
        CheckOnBoard(b.to, d, p + "to");
        b.delay = Number(barriers[i], "delay", p, 2.f);
        if (b.delay < 0) Fail(p + "delay", "must be >= 0");
        d.barriers.push_back(b);
    }
}

/// The solution and the hint's bumpers, within the allowance.
void ParseSolutions(const json& root, LevelData& d) {
    auto bumpers = [&](const char* key, std::vector<LevelData::SolutionBumper>& out) {
        // No list limit is passed because the allowance is the real one, tested on the next line,
        // and ParseCounts keeps it at 20 or below.
        const json& solution = Array(root, key, "", SIZE_MAX);
        // The cast relies on ParseCounts having refused a negative bumperCount; a negative value
        // would turn into a huge limit.
        if (solution.size() > static_cast<size_t>(d.bumperCount))
            Fail(key, "uses more bumpers than bumperCount allows");
        for (size_t i = 0; i < solution.size(); ++i) {
            std::string p = std::string(key) + "[" + std::to_string(i) + "].";
            const json& s = solution[i];
            CheckObject(s, p.substr(0, p.size() - 1));
            CheckKeys(s, p, {"x", "board", "world"});
            LevelData::SolutionBumper b;
            b.x = Number(s, "x", p, std::nullopt);
            if (std::fabs(b.x) > 5.6f) Fail(p + "x", "must be within -5.6..5.6 (on the board)");
            const json* board = Find(s, "board");
            const json* world = Find(s, "world");
            // True when both keys are present or both are absent, so exactly one height survives
            // the check and the choice below is unambiguous.
            if ((board != nullptr) == (world != nullptr))
                Fail(p.substr(0, p.size() - 1), "needs exactly one of \"board\" and \"world\"");
            b.boardRelative = board != nullptr;
            b.y = Number(board ? *board : *world, p + (board ? "board" : "world"));
            out.push_back(b);
        }
    };
    bumpers("solution", d.solution);
    bumpers("hint", d.hint);
    // Records the presence of the key and not the length of the list, because an empty "hint"
    // places no bumper while a missing one falls back to the solution.
    d.hintListed = Find(root, "hint") != nullptr;
}

// Starts from the defaults in LevelData and fills it section by section. The first error throws,
// so a half-filled level never reaches the caller.
LevelData ParseLevel(const json& root) {
    LevelData d;
    // In this order: the board's checks need the screens, the solutions the allowance.
    ParseCounts(root, d);
    ParseDropAndReentry(root, d);
    ParseWalls(root, d);
    ParseCup(root, d);
    ParseSpikes(root, d);
    ParseSaws(root, d);
    ParseSpikeWheels(root, d);
    ParseGears(root, d);
    ParseBarriers(root, d);
    ParseSolutions(root, d);
    return d;
}

}  // namespace

namespace {

/// The level number a file's name stands for ("level07.json": 7), or 0 for another name.
int LevelOfName(const std::string& name) {
    const std::string base = std::filesystem::path(name).filename().string();
    int level = 0;
    char tail = 0;
    // The pattern "level07.json" has 12 characters: five letters, two digits and five for the
    // ending. The digits are tested separately because %2d also takes a space or a sign, so "level
    // 7.json" and "level+7.json" would otherwise pass as level 7. The %c shows that matching got
    // as far as the final n.
    if (base.size() == 12 && std::sscanf(base.c_str(), "level%2d.jso%c", &level, &tail) == 2 &&
        tail == 'n' && base[5] >= '0' && base[5] <= '9' && base[6] >= '0' && base[6] <= '9')
        return level;
    return 0;
}

/// A line of the log holds one line: control characters that a file brings along are written
/// as escapes, so that no file can forge a line of its own.
std::string OneLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Made unsigned because char may be signed: a byte of 0x80 or above would then be negative
        // and fall under the test for control characters. Such bytes pass through unchanged, which
        // keeps UTF-8 names readable.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            // Holds the four characters of an escape such as \x1b and the terminating null.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

/// Where the parser stands, as a field path ("walls[2].points"), and the keys of each object
/// seen so far, to refuse a key given twice.
class FieldTracker {
  public:
    // Called for each parser event, in document order. It keeps one frame per open object or
    // array, and returns true because a false would make the parser drop the value.
    bool Step(json::parse_event_t event, const json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
                frames_.push_back({});
                break;
            case json::parse_event_t::array_start:
                frames_.push_back({true});
                break;
            case json::parse_event_t::key: {
                Frame& top = frames_.back();
                top.key = parsed.get<std::string>();
                // The key is stored in the frame before the test, so Path() already names the
                // repeated field. The check has to happen during parsing, since the finished
                // document holds a key only once.
                if (!top.keys.insert(top.key).second) Fail(Path(), "is given twice");
                break;
            }
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                // Closing a container completes a value of its parent, so after the pop this falls
                // through to the step that counts one.
                frames_.pop_back();
                [[fallthrough]];
            case json::parse_event_t::value:
                // The index moves on after an item is complete, so while item 2 is being read it
                // stands at 2. In an object nothing is counted, as the next key event replaces the
                // field.
                if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
                break;
        }
        return true;
    }

    /// The field being read; "(top)" before the first key.
    std::string Path() const {
        std::string path;
        for (const Frame& f : frames_) {
            if (f.array) {
                path += "[" + std::to_string(f.index) + "]";
            } else if (!f.key.empty() || !f.keys.empty()) {
                // An object whose first key has not been read adds nothing, so the path then ends
                // at its parent, as in "walls[2]". Looking at `keys` too makes an empty string
                // count as a key.
                path += (path.empty() ? "" : ".") + f.key;
            }
        }
        return path.empty() ? "(top)" : path;
    }

  private:
    // One open container: `index` serves arrays, while `key` and `keys` serve objects.
    struct Frame {
        bool array = false;
        size_t index = 0;
        std::string key;
        std::unordered_set<std::string> keys;
    };
    std::vector<Frame> frames_;
};

/// The refusal line of a file that cannot be read, or empty with `out` filled.
std::string Read(const std::string& text, const std::string& name, LevelData& out) {
    // The caller must look at the returned text before using `out`: a mismatch with the file name
    // is found only after `out` has been filled.
    std::string refusal;
    FieldTracker where;
    try {
        // Tested before parsing, so an oversized text costs no parse. The shift turns bytes into
        // MiB: 1048576 >> 20 is 1.
        if (text.size() > LevelFile::kMaxFileBytes)
            Fail("(file)",
                 "is larger than " + std::to_string(LevelFile::kMaxFileBytes >> 20) + " MiB");
        json root = json::parse(text, [&](int, json::parse_event_t event, json& parsed) {
            return where.Step(event, parsed);
        });
        out = ParseLevel(root);
        // Catches a level file copied to another number without changing its "level" field. A name
        // outside the levelNN.json pattern gives 0 and skips the comparison.
        if (const int named = LevelOfName(name); named != 0 && out.level != named)
            Fail("level", "is " + std::to_string(out.level) +
                              ", but the file's name is for level " + std::to_string(named));
        return {};
    } catch (const json::parse_error& e) {
        // The JSON library's errors derive from std::exception, so the two specific handlers must
        // stand before the general one. FieldError does not derive from it and needs its own.
        refusal = "(json) is not valid JSON: " + std::string(e.what());
    } catch (const json::out_of_range& e) {
        // A number beyond what a double holds (1e400): the parser stopped inside the field.
        refusal = where.Path() + " is a number out of range";
    } catch (const FieldError& e) {
        refusal = e.field + " " + e.what;
    } catch (const std::exception& e) {
        refusal = "(json) cannot be read: " + std::string(e.what());
    }
    // The whole line is escaped at once, because the name, the JSON error text and an unknown key
    // can each carry control characters; a JSON key may contain a line break written as \n.
    return OneLine("Level file " + name + " is refused: " + refusal);
}

}  // namespace

// Logs on each refusal, unlike Load, and also copies the line to `error` when the caller passes
// one.
std::optional<LevelData> LevelFile::Parse(const std::string& text, const std::string& name,
                                          std::string* error) {
    LevelData data;
    const std::string refusal = Read(text, name, data);
    if (refusal.empty()) return data;
    Log::Print(refusal);
    if (error) *error = refusal;
    return std::nullopt;
}

// Reads the file into memory and gives it to Read with the path as its name, so the number in the
// file name is checked as well. Failure to open and failure to parse end in the same logging step.
std::optional<LevelData> LevelFile::Load(const std::string& path) {
    LevelData data;
    std::string refusal;
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    // On some systems a directory opens as a stream and fails only on reading, so it is tested for
    // explicitly. The error_code overload keeps a failing lookup from throwing.
    if (!in || std::filesystem::is_directory(path, ec)) {
        refusal = OneLine("Level file " + path + " is refused: (file) cannot be read");
    } else {
        // One byte past the limit is enough to tell a file that is too large.
        std::string text(LevelFile::kMaxFileBytes + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A file shorter than the buffer is the normal case: the text is cut to the bytes read, or
        // the trailing nulls would make the JSON invalid.
        text.resize(static_cast<size_t>(in.gcount()));
        refusal = Read(text, path, data);
    }
    if (refusal.empty()) return data;
    // The menu reads every level for its allowance and the level scene reads its own file
    // again: a refusal is said once a run.
    static std::mutex mutex;
    // Keyed by path and text together, so a file that later fails for a different reason is logged
    // again. The set is shared by all callers, hence the lock.
    static std::set<std::pair<std::string, std::string>> said;
    std::lock_guard lock(mutex);
    if (said.emplace(path, refusal).second) Log::Print(refusal);
    return std::nullopt;
}

std::string LevelFile::Folder() {
    // A variable that is set but empty counts as unset. It is looked up on each call, so a change
    // takes effect with the next path built.
    if (const char* dir = std::getenv("ZORVANE_LEVELS_DIR"); dir && *dir) return dir;
    return Paths::AssetsDir() + "/levels";
}

std::string LevelFile::PathFor(int level) {
    char name[32];
    // Pads to two digits, giving level07.json for 7 and level12.json for 12, the form that
    // LevelOfName recognises.
    std::snprintf(name, sizeof name, "level%02d.json", level);
    return Folder() + "/" + name;
}

std::vector<int> LevelFile::Available() {
    std::vector<int> out;
    std::error_code ec;
    // Covers the same 1 to 50 that ParseCounts accepts; the two limits have to change together.
    // Only existence is tested, so a listed level can still be refused by Load, and a lookup that
    // fails counts as no file.
    for (int n = 1; n <= 50; ++n)
        if (std::filesystem::exists(PathFor(n), ec)) out.push_back(n);
    return out;
}

}  // namespace zv
