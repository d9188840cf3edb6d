/*
 * Turns attempt records into JSON text and back, and moves that text to and from disk. Reading
 * goes from Load, which checks the file's size, to Parse, which builds the JSON tree, to
 * ParseRecord, which checks it field by field; a bad field throws a FieldError that Parse turns
 * into the refusal line. Writing goes from Save through ToJson. Both directions share the tables
 * of step and boost names, so a name changed there changes what is written and what is accepted
 * together. Successive drag moves are folded into one path on writing and unfolded into single
 * actions on reading.
 */
#include "game/level/replay/ReplayRecord.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/base/TimeText.h"
#include "game/level/build/LevelFile.h"

namespace zv {

namespace {

using nlohmann::json;
using Step = ReplayRecord::Step;

/// The steps by their names on disk.
struct StepName {
    Step step;
    const char* name;
};
// Serves both ways: NameOf looks a step up for ToJson, and ParseRecord looks a name up for its
// step. Renaming an entry makes records already on disk refused, and a step without a row would be
// written as "?", which the reader does not know.
constexpr StepName kSteps[] = {
    {Step::Place, "place"},         {Step::Press, "press"},
    {Step::Drag, "drag"},           {Step::Release, "release"},
    {Step::ScrollBegin, "scroll"},  {Step::ScrollDrag, "scrollDrag"},
    {Step::ScrollEnd, "scrollEnd"}, {Step::Go, "go"},
    {Step::Retry, "retry"},         {Step::Boost, "boost"},
    {Step::Drawer, "drawer"},       {Step::Hint, "hint"},
    {Step::Clock, "clock"},         {Step::TimeScale, "timeScale"},
    {Step::Inset, "inset"},
};
// The position in this list is the action's `which`, so the order is part of what a record means.
// The reader's loop and the writer's range check both use a literal 3 and must grow with the list.
constexpr const char* kBoosts[] = {"bigWin", "bowlingBall", "bombs"};

const char* NameOf(Step s) {
    for (const StepName& n : kSteps)
        if (n.step == s) return n.name;
    return "?";
}

/// A float as a JSON number that reads back to the same float: the shortest decimal that does
/// (a whole one as an integer), else the float's exact value.
json Exact(float f) {
    // Whole values become integers, so 3.0f is written as 3. Negative zero is kept out because the
    // integer 0 would lose its sign, and the bound keeps the cast well inside int64_t.
    if (std::nearbyint(f) == f && std::fabs(f) < 1e9f && !(f == 0 && std::signbit(f)))
        return static_cast<int64_t>(f);
    char text[32];
    // Widening 0.1f straight to double would print as 0.10000000149011612; to_chars gives "0.1",
    // and the double nearest to that text prints just as short.
    auto [end, ec] = std::to_chars(text, text + sizeof text, f);
    const double shortest = std::strtod(std::string(text, end).c_str(), nullptr);
    // Repeats what Float does on reading, a double narrowed to float, so the short form is used
    // only when that very path gives back `f`.
    if (ec == std::errc() && static_cast<float>(shortest) == f) return shortest;
    return static_cast<double>(f);
}

/// A field's fault. Thrown inside the reader only, caught at its edge, turned into the line.
struct FieldError {
    std::string field, what;
};

// `what` finishes a sentence whose subject is `field`: "actions[3].at" and "must be two numbers"
// are joined with a space in Parse. Since this never returns, the checks that call it need no else
// branch.
[[noreturn]] void Fail(const std::string& field, const std::string& what) {
    throw FieldError{field, what};
}

// `path` is a prefix that already ends in its dot, such as "actions[3]." or "outcome.", and is
// empty at the root, so prefix and key together name the field. The result refers into `obj` and
// lives no longer than it does.
const json& Need(const json& obj, const char* key, const std::string& path) {
    auto it = obj.find(key);
    if (it == obj.end()) Fail(path + key, "is missing");
    return *it;
}

// Accepts only numbers stored as integers, so 3.0 is refused; both bounds are inclusive.
int64_t Whole(const json& v, const std::string& field, int64_t min, int64_t max) {
    if (!v.is_number_integer()) Fail(field, "must be a whole number");
    // Compared before the conversion to int64_t, where a value above INT64_MAX would turn
    // negative: 18446744073709551615 would become -1. The cast of `max` needs it to be
    // non-negative, which holds for the calls here.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(max))
        Fail(field, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    const int64_t n = v.get<int64_t>();
    if (n < min || n > max)
        Fail(field, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    return n;
}

// Takes integers as well, since Exact writes whole floats that way. `limit` bounds the magnitude
// on both sides of zero, so a field that must not be negative needs its own check after the call,
// as "scale" and "inset" have.
float Float(const json& v, const std::string& field, double limit = 1e6) {
    if (!v.is_number()) Fail(field, "must be a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > limit) Fail(field, "must be a finite number");
    return static_cast<float>(d);
}

Vec2 Point(const json& v, const std::string& field) {
    if (!v.is_array() || v.size() != 2) Fail(field, "must be two numbers");
    return {Float(v[0], field + "[0]"), Float(v[1], field + "[1]")};
}

// Written with its keys in the order they read best ("f" and "do" first).
using ojson = nlohmann::ordered_json;

ojson OPoint(Vec2 p) {
    return ojson::array({ojson(Exact(p.x)), ojson(Exact(p.y))});
}

// Returns a reference into the parsed tree, not a copy, so it may be used only while that tree
// lives.
const std::string& Text(const json& v, const std::string& field) {
    if (!v.is_string()) Fail(field, "must be text");
    return v.get_ref<const std::string&>();
}

/// The actions of one "drag" or "scrollDrag" entry: its path of x, y, then (frames, x, y)...
void ReadPath(const json& entry, const std::string& p, ReplayRecord::Action first,
              std::vector<ReplayRecord::Action>& out) {
    const json& path = Need(entry, "path", p);
    // Valid lengths are 2, 5, 8 and so on. The test for fewer than 2 comes first because the size
    // is unsigned and the subtraction would wrap.
    if (!path.is_array() || path.size() < 2 || (path.size() - 2) % 3 != 0)
        Fail(p + "path", "must be x, y, then frames, x, y for each further point");
    // `first` brings the entry's step, frame, `late` and bumper; each further point copies the
    // action before it and changes only frame and point. An entry at frame 10 with path [1, 2, 3,
    // 4, 5] gives a move to (1, 2) at frame 10 and one to (4, 5) at frame 13.
    first.point = {Float(path[0], p + "path[0]"), Float(path[1], p + "path[1]")};
    out.push_back(first);
    for (size_t i = 2; i < path.size(); i += 3) {
        ReplayRecord::Action next = out.back();
        const std::string f = p + "path[" + std::to_string(i) + "]";
        next.frame += static_cast<int>(Whole(path[i], f, 0, ReplayRecord::kMaxFrames));
        // Gaps add up, so the sum needs its own check. It cannot overflow an int: the frame before
        // and the gap are each at most 864000.
        if (next.frame > ReplayRecord::kMaxFrames) Fail(f, "runs past the longest record");
        next.point = {Float(path[i + 1], p + "path[" + std::to_string(i + 1) + "]"),
                      Float(path[i + 2], p + "path[" + std::to_string(i + 2) + "]")};
        out.push_back(next);
    }
}

// Lower case only, which is the form Digest prints.
bool Hex16(const std::string& s) {
    return s.size() == 16 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Stops at the first fault, so a refusal names one field even if several are bad. The level file's
// digest is checked for its form only, not compared with the level as it is now.
ReplayRecord ParseRecord(const json& root) {
    if (!root.is_object()) Fail("(record)", "must be a JSON object");
    ReplayRecord r;
    // Read before the other fields, so a record from a newer format is refused for its format and
    // not for some field that changed with it.
    r.format = static_cast<int>(Whole(Need(root, "format", ""), "format", 1, INT32_MAX));
    if (r.format > ReplayRecord::kFormat)
        Fail("format", "is " + std::to_string(r.format) +
                           ": made by a newer game (this one reads " +
                           std::to_string(ReplayRecord::kFormat) + ")");
    r.version = Text(Need(root, "version", ""), "version");
    // Shown in lines about the record: a version number, nothing else.
    if (r.version.empty() || r.version.size() > 32 ||
        r.version.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"
                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ.+-_") != std::string::npos)
        Fail("version", "must be a version number such as 1.0.0");
    r.level = static_cast<int>(Whole(Need(root, "level", ""), "level", 1, 1000));
    r.levelFile = Text(Need(root, "levelFile", ""), "levelFile");
    if (!Hex16(r.levelFile)) Fail("levelFile", "must be 16 hex digits");
    // Whole cannot be used here: a seed may take the full range of uint64_t, beyond the int64_t
    // that Whole returns.
    const json& seed = Need(root, "seed", "");
    if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<int64_t>() >= 0))
        Fail("seed", "must be a whole number of at least 0");
    r.seed = seed.get<uint64_t>();

    const json& actions = Need(root, "actions", "");
    if (!actions.is_array()) Fail("actions", "must be a list");
    int lastFrame = 1;
    bool lastLate = false;
    for (size_t i = 0; i < actions.size(); ++i) {
        const std::string p = "actions[" + std::to_string(i) + "].";
        const json& e = actions[i];
        if (!e.is_object()) Fail(p.substr(0, p.size() - 1), "must be an object");
        ReplayRecord::Action a;
        a.frame = static_cast<int>(Whole(Need(e, "f", p), p + "f", 1, ReplayRecord::kMaxFrames));
        if (auto late = e.find("late"); late != e.end()) {
            if (!late->is_boolean()) Fail(p + "late", "must be true or false");
            a.late = late->get<bool>();
        }
        // Order is by frame, and within a frame the early actions come before the late ones. After
        // a late action at frame 5, an early one at frame 5 is refused, while an early one at
        // frame 6 is fine.
        if (a.frame < lastFrame || (a.frame == lastFrame && lastLate && !a.late))
            Fail(p + "f", "comes before the action above it");
        const std::string& what = Text(Need(e, "do", p), p + "do");
        const StepName* known = nullptr;
        for (const StepName& n : kSteps)
            if (what == n.name) known = &n;
        if (!known) Fail(p + "do", "is not an action this game knows");
        a.step = known->step;
        // Called only by the steps that act on a bumper, so entries of other steps need no
        // "bumper" key.
        auto bumper = [&] {
            return static_cast<int>(Whole(Need(e, "bumper", p), p + "bumper", 0, 1000));
        };
        // ReadPath appends its own actions, at least one, so an unchanged size after the switch
        // means that `a` itself is still to be added.
        const size_t before = r.actions.size();
        switch (a.step) {
            case Step::Place:
                a.point = Point(Need(e, "at", p), p + "at");
                break;
            case Step::Press:
                a.bumper = bumper();
                a.point = Point(Need(e, "at", p), p + "at");
                break;
            case Step::Release:
                a.bumper = bumper();
                break;
            case Step::ScrollBegin:
                a.point = Point(Need(e, "at", p), p + "at");
                break;
            case Step::Drag:
                a.bumper = bumper();
                ReadPath(e, p, a, r.actions);
                break;
            case Step::ScrollDrag:
                ReadPath(e, p, a, r.actions);
                break;
            case Step::Boost: {
                const std::string& kind = Text(Need(e, "boost", p), p + "boost");
                // Marks the name as not found; the default of 0 would pass for the first boost.
                a.which = -1;
                for (int k = 0; k < 3; ++k)
                    if (kind == kBoosts[k]) a.which = k;
                if (a.which < 0) Fail(p + "boost", "must be bigWin, bowlingBall or bombs");
                break;
            }
            case Step::Drawer: {
                const json& open = Need(e, "open", p);
                if (!open.is_boolean()) Fail(p + "open", "must be true or false");
                a.which = open.get<bool>() ? 1 : 0;
                break;
            }
            case Step::Clock:
                a.value = Float(Need(e, "seconds", p), p + "seconds", 3600);
                break;
            case Step::TimeScale:
                a.value = Float(Need(e, "scale", p), p + "scale", 100);
                if (a.value < 0) Fail(p + "scale", "must be at least 0");
                break;
            case Step::Inset:
                a.value = Float(Need(e, "inset", p), p + "inset", 1000);
                if (a.value < 0) Fail(p + "inset", "must be at least 0");
                break;
            case Step::ScrollEnd:
            case Step::Go:
            case Step::Retry:
            case Step::Hint:
                break;
        }
        if (r.actions.size() == before) r.actions.push_back(a);
        // Taken from the last action added, not from `a`, because a path may end later than it
        // starts: an entry at frame 10 with one gap of 3 lets the next entry begin no earlier than
        // frame 13.
        lastFrame = r.actions.back().frame;
        lastLate = a.late;
    }

    const json& outcome = Need(root, "outcome", "");
    if (!outcome.is_object()) Fail("outcome", "must be an object");
    ReplayRecord::Outcome& o = r.outcome;
    const std::string& result = Text(Need(outcome, "result", "outcome."), "outcome.result");
    if (result != "won" && result != "lost") Fail("outcome.result", "must be won or lost");
    o.won = result == "won";
    o.frame = static_cast<int>(
        Whole(Need(outcome, "frame", "outcome."), "outcome.frame", 1, ReplayRecord::kMaxFrames));
    // The attempt may end in the same frame as its last action, but not before it.
    if (o.frame < lastFrame) Fail("outcome.frame", "comes before the last action");
    o.attempt = static_cast<int>(Whole(Need(outcome, "attempt", "outcome."), "outcome.attempt", 1,
                                       ReplayRecord::kMaxFrames));
    // ToJson writes these two only for a win, so a loss is read without them and keeps the
    // defaults of 0.
    if (o.won) {
        o.time = static_cast<int>(
            Whole(Need(outcome, "time", "outcome."), "outcome.time", 0, 100000000));
        o.stars =
            static_cast<int>(Whole(Need(outcome, "stars", "outcome."), "outcome.stars", 1, 3));
    }
    o.by = Text(Need(outcome, "by", "outcome."), "outcome.by");
    if (o.by != "ball" && o.by != "bowlingBall" && o.by != "bomb")
        Fail("outcome.by", "must be ball, bowlingBall or bomb");
    o.at = Point(Need(outcome, "at", "outcome."), "outcome.at");
    o.bodies = Text(Need(outcome, "bodies", "outcome."), "outcome.bodies");
    if (!Hex16(o.bodies)) Fail("outcome.bodies", "must be 16 hex digits");
    return r;
}

/// The 64-bit FNV-1a digest of `bytes`, as 16 hex digits.
std::string Digest(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    // The bytes are taken as unsigned so that one of 0x80 or more changes only the low eight bits
    // in the XOR; a signed char would be sign-extended over the whole word.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen digits and the closing null. The padding with zeros keeps the length that Hex16
    // demands even for a small value.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

}  // namespace

// Writes the actions in the order they are held without checking it, so whoever fills `actions`
// must keep the order ParseRecord insists on, or the record cannot be read back.
std::string ReplayRecord::ToJson() const {
    ojson actionsJson = ojson::array();
    for (size_t i = 0; i < actions.size(); ++i) {
        const Action& a = actions[i];
        ojson e = ojson::object();
        e["f"] = a.frame;
        if (a.late) e["late"] = true;
        e["do"] = NameOf(a.step);
        switch (a.step) {
            case Step::Place:
            case Step::ScrollBegin:
                e["at"] = OPoint(a.point);
                break;
            case Step::Press:
                e["bumper"] = a.bumper;
                e["at"] = OPoint(a.point);
                break;
            case Step::Release:
                e["bumper"] = a.bumper;
                break;
            case Step::Drag:
            case Step::ScrollDrag: {
                if (a.step == Step::Drag) e["bumper"] = a.bumper;
                ojson path = ojson::array({ojson(Exact(a.point.x)), ojson(Exact(a.point.y))});
                // The moves that follow at once, of the same finger on the same thing.
                while (i + 1 < actions.size() && actions[i + 1].step == a.step &&
                       actions[i + 1].late == a.late &&
                       (a.step == Step::ScrollDrag || actions[i + 1].bumper == a.bumper)) {
                    const Action& next = actions[i + 1];
                    // `i` moves along with the run, so the gap is counted from the point before
                    // and not from the run's start: moves at frames 10, 13 and 13 give gaps of 3
                    // and 0. Advancing `i` also keeps the outer loop from writing these moves
                    // again.
                    path.push_back(next.frame - actions[i].frame);
                    path.push_back(ojson(Exact(next.point.x)));
                    path.push_back(ojson(Exact(next.point.y)));
                    ++i;
                }
                e["path"] = std::move(path);
                break;
            }
            case Step::Boost:
                e["boost"] = kBoosts[a.which >= 0 && a.which < 3 ? a.which : 0];
                break;
            case Step::Drawer:
                e["open"] = a.which != 0;
                break;
            case Step::Clock:
                e["seconds"] = ojson(Exact(a.value));
                break;
            case Step::TimeScale:
                e["scale"] = ojson(Exact(a.value));
                break;
            case Step::Inset:
                e["inset"] = ojson(Exact(a.value));
                break;
            case Step::ScrollEnd:
            case Step::Go:
            case Step::Retry:
            case Step::Hint:
                break;
        }
        actionsJson.push_back(std::move(e));
    }
    ojson o = ojson::object();
    o["result"] = outcome.won ? "won" : "lost";
    o["frame"] = outcome.frame;
    o["attempt"] = outcome.attempt;
    if (outcome.won) {
        o["time"] = outcome.time;
        o["stars"] = outcome.stars;
    }
    o["by"] = outcome.by;
    o["at"] = OPoint(outcome.at);
    o["bodies"] = outcome.bodies;

    ojson root = ojson::object();
    root["format"] = format;
    root["version"] = version;
    root["level"] = level;
    root["levelFile"] = levelFile;
    root["seed"] = seed;
    root["actions"] = std::move(actionsJson);
    root["outcome"] = std::move(o);
    return root.dump() + "\n";
}

std::optional<ReplayRecord> ReplayRecord::Parse(const std::string& text, const std::string& source,
                                                std::string* error) {
    std::string message;
    try {
        json root = json::parse(text);
        return ParseRecord(root);
    } catch (const json::parse_error&) {
        message = "Replay " + source + " is refused: (record) is not valid JSON";
    } catch (const FieldError& e) {
        message = "Replay " + source + " is refused: " + e.field + " " + e.what;
    } catch (const std::exception&) {
        message = "Replay " + source + " is refused: (record) cannot be read";
    }
    // Reached only on a refusal; on success `error` is left as the caller had it.
    if (error) *error = message;
    return std::nullopt;
}

std::optional<ReplayRecord> ReplayRecord::Load(const std::string& path, std::string* error) {
    std::string message;
    std::optional<ReplayRecord> r;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) {
        message = "Replay " + path + " is refused: (file) cannot be read";
    } else if (size > kMaxBytes) {
        message = "Replay " + path + " is refused: (file) is larger than any record (" +
                  std::to_string(kMaxBytes >> 20) + " MB)";
    } else {
        std::stringstream ss;
        ss << in.rdbuf();
        r = Parse(ss.str(), path, &message);
        // The scene's name is built from the number, such as "Level7". Dropping the record here
        // sends this refusal through the same logging below as the others.
        if (r && !World::HasScene("Level" + std::to_string(r->level))) {
            message = "Replay " + path + " is refused: level names level " +
                      std::to_string(r->level) + ", which this game does not have";
            r.reset();
        }
    }
    if (!r) {
        Log::Print(message);
        if (error) *error = message;
    }
    return r;
}

bool ReplayRecord::Save(const std::string& path) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    // The error code is not looked at here: if the directory could not be made, opening the
    // temporary file fails and is reported below.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Beside the target, so the rename stays within one file system; the process id keeps two
    // processes saving to the same path from writing into one temporary file.
    const fs::path temp = target.string() + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << ToJson();
        // One check covers opening, writing and flushing, because a stream that has failed stays
        // failed. The enclosing block closes the file before it is renamed.
        if (!out.flush()) {
            Log::Print("Replay " + path + " could not be written");
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        // The message must be built before the clean-up, since remove overwrites `ec`.
        Log::Print("Replay " + path + " could not be written: " + ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

std::string ReplayRecord::LevelFileDigest(int level) {
    std::ifstream in(LevelFile::PathFor(level), std::ios::binary);
    // Sixteen zeros still satisfy Hex16, so a record made while the level file could not be read
    // can itself be read back.
    if (!in) return std::string(16, '0');
    std::stringstream ss;
    ss << in.rdbuf();
    return Digest(ss.str());
}

// Time and stars appear only for a win, and the attempt only from the second on: a loss at frame
// 300 in attempt 2 reads "lost at frame 300 (attempt 2)".
std::string ReplayRecord::Describe(const Outcome& o) {
    std::string text = (o.won ? "won at frame " : "lost at frame ") + std::to_string(o.frame);
    if (o.won)
        text += " in " + PackedTimeText(o.time) + " with " + std::to_string(o.stars) +
                (o.stars == 1 ? " star" : " stars");
    if (o.attempt > 1) text += " (attempt " + std::to_string(o.attempt) + ")";
    return text;
}

}  // namespace zv
