/*
 * Reads typed fields out of a JSON document and logs a line for what does not fit, instead of
 * throwing. Each reader goes through Find, which looks the name up and checks its kind, and
 * returns an empty optional or list when the field cannot be used. Object and Objects hand out
 * views of nested values that carry the source and a growing path, so a message names the exact
 * place, such as "items[2].id". The views only point into the document, which must outlive them.
 */
#include "platform/json/JsonFields.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "engine/core/Log.h"

namespace zv {

namespace {

using Json = nlohmann::json;

// Static, because Object hands out views that keep a pointer to it.
const Json& EmptyObject() {
    static const Json empty = Json::object();
    return empty;
}

// "a number", "an object": how a kind reads in a line.
std::string KindOf(const Json& j) {
    switch (j.type()) {
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        default:
            return "null";
    }
}

// Seventeen significant digits are enough to tell any two doubles apart, at the price of output
// like 0.10000000000000001 for 0.1.
std::string Decimal(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

}  // namespace

JsonFields::JsonFields(const Json& document, std::string source)
    : JsonFields(document, std::move(source), "") {}

// Keeps the address of the document and no copy, so a temporary must not be passed if the view is
// to be used after the statement.
JsonFields::JsonFields(const Json& document, std::string source, std::string path)
    : json_(&document), source_(std::move(source)), path_(std::move(path)) {}

// Malformed text yields a discarded value, for which is_object() and the other kind checks are
// false. A view over it behaves as if all fields were missing.
Json JsonFields::Parse(std::string_view text) {
    // No exceptions, and no callback: a malformed answer is simply not JSON.
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

// Joins the path of this view and the name: "user" and "id" give "user.id", while at the top level
// the name stands alone.
std::string JsonFields::Field(std::string_view name) const {
    return path_.empty() ? std::string(name) : path_ + "." + std::string(name);
}

void JsonFields::Reject(std::string_view name, std::string_view what) const {
    Log::Print(source_ + ": \"" + Field(name) + "\" " + std::string(what));
}

// Speaks about the viewed value as a whole, not one field: at the top level the line calls it "the
// answer", deeper down it quotes the path.
void JsonFields::Complain(std::string_view what) const {
    Log::Print(source_ + (path_.empty() ? ": the answer " : ": \"" + path_ + "\" ") +
               std::string(what));
}

// A field that is null counts as absent, just as in Find.
bool JsonFields::Has(std::string_view name) const {
    if (!json_->is_object()) return false;
    auto it = json_->find(name);
    return it != json_->end() && !it->is_null();
}

// The shared lookup. A missing or null field is logged only when it is required, but one of the
// wrong kind is logged even when optional. A view over something other than an object finds
// nothing.
const Json* JsonFields::Find(std::string_view name, Need need, Json::value_t kind,
                             const char* kindName) const {
    const Json* field = nullptr;
    if (json_->is_object()) {
        auto it = json_->find(name);
        if (it != json_->end() && !it->is_null()) field = &*it;
    }
    if (!field) {
        if (need == Required) Reject(name, "is missing");
        return nullptr;
    }
    // number_float stands for numbers of every kind here, because the parser stores 7, -7 and 7.5
    // under three different types. The other kinds must match exactly.
    const bool number = kind == Json::value_t::number_float;
    if (number ? !field->is_number() : field->type() != kind) {
        Reject(name, "is " + KindOf(*field) + ", not " + kindName);
        return nullptr;
    }
    return field;
}

std::optional<std::string> JsonFields::String(std::string_view name, Need need) const {
    const Json* f = Find(name, need, Json::value_t::string, "a string");
    if (!f) return std::nullopt;
    return f->get_ref<const std::string&>();
}

// Accepts a whole number written as a JSON number or as text, so 42, 42.0 and "42" all give 42.
// Both min and max are allowed values, and a result outside them is logged and dropped, never
// clamped.
std::optional<int64_t> JsonFields::Integer(std::string_view name, int64_t min, int64_t max,
                                           Need need) const {
    const std::string range =
        "is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")";
    // Text is handled before Find, which would reject it as not a number. Has also guarantees that
    // the lookup in the next line succeeds.
    if (Has(name)) {
        const Json& candidate = *json_->find(name);
        if (candidate.is_string()) {
            const std::string& text = candidate.get_ref<const std::string&>();
            int64_t value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            // Checked before the general failure so that digits too many for int64 are reported as
            // out of range and not as bad text.
            if (ec == std::errc::result_out_of_range) {
                Reject(name, range);
                return std::nullopt;
            }
            // The whole text must be consumed: "42x" stops at the 'x' and is refused. from_chars
            // skips no blanks and takes no plus sign, so " 42" and "+42" fail as well.
            if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
                Reject(name, "is text that is not a whole number");
                return std::nullopt;
            }
            if (value < min || value > max) {
                Reject(name, range);
                return std::nullopt;
            }
            return value;
        }
    }
    const Json* f = Find(name, need, Json::value_t::number_float, "a number");
    if (!f) return std::nullopt;
    std::optional<int64_t> value;
    if (f->is_number_unsigned()) {
        const uint64_t u = f->get<uint64_t>();
        // Above INT64_MAX the value stays empty, which the range check at the end reports.
        if (u <= static_cast<uint64_t>(INT64_MAX)) value = static_cast<int64_t>(u);
    } else if (f->is_number_integer()) {
        value = f->get<int64_t>();
    } else {
        const double d = f->get<double>();
        // 3.5 is refused here, while 3.0 goes on to be converted. A huge whole value such as 1e19
        // also passes this test and ends up as out of range.
        if (std::isfinite(d) && std::floor(d) != d) {
            Reject(name, "is not a whole number");
            return std::nullopt;
        }
        // Only a double strictly inside int64's range converts; anything else is undefined.
        if (std::isfinite(d) && d >= -0x1p63 && d < 0x1p63) value = static_cast<int64_t>(d);
    }
    if (!value || *value < min || *value > max) {
        Reject(name, range);
        return std::nullopt;
    }
    return value;
}

// Unlike Integer, takes no numbers written as text: "1.5" in quotes is logged as a string and
// refused.
std::optional<double> JsonFields::Number(std::string_view name, double min, double max,
                                         Need need) const {
    const Json* f = Find(name, need, Json::value_t::number_float, "a number");
    if (!f) return std::nullopt;
    const double d = f->get<double>();
    // The isfinite test is needed for NaN, since both comparisons are false for it and it would
    // otherwise pass.
    if (!std::isfinite(d) || d < min || d > max) {
        Reject(name, "is out of range (" + Decimal(min) + " to " + Decimal(max) + ")");
        return std::nullopt;
    }
    return d;
}

std::optional<bool> JsonFields::Bool(std::string_view name, Need need) const {
    const Json* f = Find(name, need, Json::value_t::boolean, "a boolean");
    if (!f) return std::nullopt;
    return f->get<bool>();
}

// Never fails: without a usable object the view covers the empty one, so optional reads inside it
// give nothing, and each required read logs its full path.
JsonFields JsonFields::Object(std::string_view name, Need need) const {
    const Json* f = Find(name, need, Json::value_t::object, "an object");
    return JsonFields(f ? *f : EmptyObject(), source_, Field(name));
}

// Gives one view per object entry. A missing field, one of the wrong kind and an empty array all
// give an empty list; only the log can tell them apart.
std::vector<JsonFields> JsonFields::Objects(std::string_view name, Need need) const {
    std::vector<JsonFields> out;
    const Json* f = Find(name, need, Json::value_t::array, "an array");
    if (!f) return out;
    size_t skipped = 0;
    out.reserve(f->size());
    for (size_t i = 0; i < f->size(); ++i) {
        const Json& entry = (*f)[i];
        if (!entry.is_object()) {
            ++skipped;
            continue;
        }
        // The index is the position in the document, not in the result: for [{}, 5, {}] the two
        // views are named "[0]" and "[2]".
        out.push_back(JsonFields(entry, source_, Field(name) + "[" + std::to_string(i) + "]"));
    }
    if (skipped)
        Reject(name, "has " + std::to_string(skipped) +
                         (skipped == 1 ? " entry that is not an object, skipped"
                                       : " entries that are not objects, skipped"));
    return out;
}

// Copies the string entries in document order. Others are left out and reported in one line with
// their number, so positions in the result may differ from those in the array.
std::vector<std::string> JsonFields::Strings(std::string_view name, Need need) const {
    std::vector<std::string> out;
    const Json* f = Find(name, need, Json::value_t::array, "an array");
    if (!f) return out;
    size_t skipped = 0;
    out.reserve(f->size());
    for (const Json& entry : *f) {
        if (entry.is_string())
            out.push_back(entry.get_ref<const std::string&>());
        else
            ++skipped;
    }
    if (skipped)
        Reject(name, "has " + std::to_string(skipped) +
                         (skipped == 1 ? " entry that is not a string, skipped"
                                       : " entries that are not strings, skipped"));
    return out;
}

}  // namespace zv
