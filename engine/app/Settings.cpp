#include "engine/app/Settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include <toml++/toml.h>

#include "engine/core/Log.h"

namespace zv {

using namespace std::string_literals;

const std::map<std::string, Settings::Value, std::less<>>& Settings::Defaults() {
    // The kind of each setting is the kind of its default: "..."s is a string, 5.0 a number,
    // 5 an integer, true a boolean. Addresses default to neutral placeholders that answer HTTP;
    // a deployment points them at its own services in the settings file.
    static const std::map<std::string, Value, std::less<>> defaults = {
        // Online layer: off while the Facebook app id and client token are empty.
        {"aws.region", "us-east-1"s},
        {"aws.identity_pool_id", "us-east-1:00000000-0000-0000-0000-000000000000"s},
        {"aws.cognito_identity_url", "https://cognito-identity.${aws.region}.amazonaws.com"s},
        {"aws.cognito_sync_url", "https://cognito-sync.${aws.region}.amazonaws.com"s},
        {"aws.dynamodb_url", "https://dynamodb.${aws.region}.amazonaws.com"s},
        {"facebook.app_id", ""s},
        {"facebook.client_token", ""s},
        {"facebook.graph_url", "https://graph.facebook.com"s},
        {"facebook.dialog_url", "https://www.facebook.com/dialog/apprequests"s},
        // Adverts.
        {"ads.app_id", ""s},
        {"ads.banner_unit_id", ""s},
        {"ads.rewarded_unit_id", ""s},
        // Empty (as it is without a probe): the house adverts are the game's own and load
        // offline, with nothing sent.
        {"ads.network_url", "${net.probe_url}"s},
        {"ads.timeout", 5.0},        // seconds a load may wait for the advert network
        {"ads.latency", 0.3},        // seconds from the network's answer to the load's result
        {"ads.fill_rate", 1.0},      // share of answered loads that get an advert
        {"ads.failed_loads", 0},     // loads of each kind that fail first, after initialisation
        {"ads.video_seconds", 5.0},  // how long the rewarded video plays
        // Network: the connectivity probe and the default timeouts, in seconds.
        // Empty: no connectivity probe, so the online features stay off (the probe answers no)
        // until a deployment's settings file names the address to ask.
        {"net.probe_url", ""s},
        {"net.probe_timeout", 5.0},  // seconds before the probe counts as no connection
        {"net.connect_timeout", 5.0},
        {"net.total_timeout", 15.0},
        // The game's store page, opened by the update prompt.
        {"store.page_url", "https://example.com/zorvane"s},
        // The debug log file; empty means zorvane.log in the data folder.
        {"log.file", ""s},
    };
    return defaults;
}

namespace {

constexpr int kMaxExpandDepth = 8;

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

/// The known key closest to a misspelt one, or empty when none is close.
std::string Suggest(std::string_view key) {
    std::string best;
    size_t bestDistance = 3;
    for (const auto& [known, value] : Settings::Defaults()) {
        size_t d = EditDistance(key, known);
        if (d < bestDistance) {
            bestDistance = d;
            best = known;
        }
    }
    return best;
}

bool HasKeysBelow(const std::string& prefix) {
    const auto& defaults = Settings::Defaults();
    auto it = defaults.lower_bound(prefix + ".");
    return it != defaults.end() && it->first.starts_with(prefix + ".");
}

/// Reads a TOML value as the kind of `current`; false when it is of another kind.
bool Convert(const toml::node& node, const Settings::Value& current, Settings::Value& out) {
    switch (Settings::KindOf(current)) {
        case Settings::Kind::String:
            if (!node.is_string()) return false;
            out = node.as_string()->get();
            return true;
        case Settings::Kind::Number: {
            double number;
            if (node.is_floating_point()) {
                number = node.as_floating_point()->get();
            } else if (node.is_integer()) {
                number = static_cast<double>(node.as_integer()->get());
            } else {
                return false;
            }
            if (!std::isfinite(number)) return false;
            out = number;
            return true;
        }
        case Settings::Kind::Int: {
            if (!node.is_integer()) return false;
            int64_t integer = node.as_integer()->get();
            if (integer < INT_MIN || integer > INT_MAX) return false;
            out = static_cast<int>(integer);
            return true;
        }
        case Settings::Kind::Bool:
            if (!node.is_boolean()) return false;
            out = node.as_boolean()->get();
            return true;
    }
    return false;
}

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            out += '?';  // keeps one setting on one line
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string FormatNumber(double number) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    std::string text(buffer, result.ptr);
    // Keep it reading as a number rather than an integer, as a TOML file would write it.
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

Settings::Settings() {
    Reset();
}

Settings& Settings::Get() {
    static Settings settings;
    return settings;
}

std::string Settings::ConfigPath(const std::string& commandLineConfig) {
    if (!commandLineConfig.empty()) return commandLineConfig;
    const char* env = std::getenv("ZORVANE_CONFIG");
    return env ? env : "";
}

void Settings::Reset() {
    values_.clear();
    for (const auto& [key, value] : Defaults())
        values_.emplace(key, value);
}

bool Settings::Load(const std::string& path) {
    Reset();
    if (path.empty()) return true;

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Print("settings: cannot open " + path + "; using the defaults");
        return false;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    toml::table root;
    try {
        root = toml::parse(text, path);
    } catch (const toml::parse_error& error) {
        Log::Print("settings: " + path + ":" + std::to_string(error.source().begin.line) + ": " +
                   std::string(error.description()) + "; using the defaults");
        return false;
    }

    // Tables and dotted keys both arrive as nested tables: walk them down to the leaves.
    std::function<void(const toml::table&, const std::string&)> walk =
        [&](const toml::table& table, const std::string& prefix) {
            for (const auto& [name, node] : table) {
                std::string key = prefix.empty() ? std::string(name.str())
                                                 : prefix + "." + std::string(name.str());
                auto known = values_.find(key);
                if (known != values_.end()) {
                    Value value;
                    if (Convert(node, known->second, value)) {
                        known->second = std::move(value);
                    } else {
                        Log::Print("settings: " + path + ": '" + key + "' must be a " +
                                   KindName(KindOf(known->second)) + "; keeping its default");
                    }
                } else if (node.is_table() && HasKeysBelow(key)) {
                    walk(*node.as_table(), key);
                } else {
                    std::string line = "settings: " + path + ": unknown key '" + key + "' ignored";
                    std::string suggestion = Suggest(key);
                    if (!suggestion.empty()) line += " (did you mean '" + suggestion + "'?)";
                    Log::Print(line);
                }
            }
        };
    walk(root, "");
    return true;
}

bool Settings::Set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        Log::Print("settings: unknown key '" + std::string(key) + "'");
        return false;
    }
    Kind kind = KindOf(it->second);
    if (kind == Kind::Number && KindOf(value) == Kind::Int) {
        value = static_cast<double>(std::get<int>(value));
    }
    if (KindOf(value) != kind) {
        Log::Print("settings: '" + std::string(key) + "' must be a " + KindName(kind));
        return false;
    }
    it->second = std::move(value);
    return true;
}

const Settings::Value* Settings::Find(std::string_view key, Kind kind) const {
    auto it = values_.find(key);
    if (it != values_.end()) {
        Kind actual = KindOf(it->second);
        if (actual == kind || (kind == Kind::Number && actual == Kind::Int)) return &it->second;
    }
    Log::Print("settings: no " + std::string(KindName(kind)) + " setting '" + std::string(key) +
               "'");
    return nullptr;
}

std::string Settings::Expand(const std::string& text, int depth) const {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t open = text.find("${", pos);
        size_t close = open == std::string::npos ? std::string::npos : text.find('}', open + 2);
        if (close == std::string::npos) break;
        out.append(text, pos, open - pos);
        std::string_view name = std::string_view(text).substr(open + 2, close - open - 2);
        auto it = values_.find(name);
        bool usable = it != values_.end() && KindOf(it->second) == Kind::String &&
                      !IsSecret(name) && depth < kMaxExpandDepth;
        if (usable) {
            out += Expand(std::get<std::string>(it->second), depth + 1);
        } else {
            out.append(text, open, close + 1 - open);
        }
        pos = close + 1;
    }
    out.append(text, std::min(pos, text.size()));
    return out;
}

std::string Settings::String(std::string_view key) const {
    const Value* value = Find(key, Kind::String);
    return value ? Expand(std::get<std::string>(*value), 0) : std::string();
}

double Settings::Number(std::string_view key) const {
    const Value* value = Find(key, Kind::Number);
    if (!value) return 0;
    if (const int* integer = std::get_if<int>(value)) return *integer;
    return std::get<double>(*value);
}

int Settings::Int(std::string_view key) const {
    const Value* value = Find(key, Kind::Int);
    return value ? std::get<int>(*value) : 0;
}

bool Settings::Bool(std::string_view key) const {
    const Value* value = Find(key, Kind::Bool);
    return value ? std::get<bool>(*value) : false;
}

std::string Settings::Dump() const {
    std::ostringstream out;
    for (const auto& [key, value] : values_) {
        out << key << " = ";
        switch (KindOf(value)) {
            case Kind::String: {
                const std::string& text = std::get<std::string>(value);
                if (IsSecret(key)) {
                    out << (text.empty() ? "\"\"" : "(hidden)");
                } else {
                    out << Quote(Expand(text, 0));
                }
                break;
            }
            case Kind::Number:
                out << (IsSecret(key) ? "(hidden)" : FormatNumber(std::get<double>(value)));
                break;
            case Kind::Int:
                out << (IsSecret(key) ? "(hidden)" : std::to_string(std::get<int>(value)));
                break;
            case Kind::Bool:
                out << (std::get<bool>(value) ? "true" : "false");
                break;
        }
        out << "\n";
    }
    return out.str();
}

bool Settings::IsSecret(std::string_view key) {
    std::string lower = Lower(key);
    for (const char* word : {"secret", "token", "key"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

const char* Settings::KindName(Kind kind) {
    switch (kind) {
        case Kind::String:
            return "string";
        case Kind::Number:
            return "number";
        case Kind::Int:
            return "integer";
        case Kind::Bool:
            return "boolean";
    }
    return "?";
}

}  // namespace zv
