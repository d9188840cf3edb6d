#include "engine/app/Settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

// The fuzzers build the TOML parser from its headers rather than link the packaged library, so
// that the sanitizers and the coverage reach inside it too.
#ifdef ZORVANE_TOML_FROM_HEADERS
#undef TOML_HEADER_ONLY
#define TOML_HEADER_ONLY 1
#undef TOML_SHARED_LIB
#define TOML_SHARED_LIB 0
#endif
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

// `${key}` references: how deep they may nest, how many one value may expand, and how long
// the expanded value may grow. Far beyond any address, and small enough that a file of keys
// that name each other many times is refused at once.
constexpr int kMaxExpandDepth = 8;
constexpr int kMaxExpansions = 256;
constexpr size_t kMaxExpandedSize = 8192;

/// The length of the well-formed UTF-8 sequence at `at` (no overlong forms, no surrogates,
/// nothing above U+10FFFF), or 0.
size_t Utf8Length(std::string_view text, size_t at) {
    const auto b = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (b < 0x80) return 1;
    if (b >= 0xc2 && b <= 0xdf) {
        length = 2;
    } else if (b >= 0xe0 && b <= 0xef) {
        length = 3;
        if (b == 0xe0) low = 0xa0;   // overlong
        if (b == 0xed) high = 0x9f;  // surrogates
    } else if (b >= 0xf0 && b <= 0xf4) {
        length = 4;
        if (b == 0xf0) low = 0x90;   // overlong
        if (b == 0xf4) high = 0x8f;  // above U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[at + k]);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xbf)) return 0;
    }
    return length;
}

/// Why the TOML parser must not see `text`, with the offset of the byte at fault; empty when
/// it may. The file must be UTF-8, and a character outside ASCII may stand only inside a
/// string or a comment: elsewhere the parser's whitespace test reaches code it holds to be
/// unreachable for many of them ("\xd0\xb1" is one). TOML allows none there anyway. The scan
/// reads strings as the parser does (their quotes, escapes and line-ending backslashes), and a
/// quote as the start of a string only where one may start: the parser reads a value that
/// begins with a digit or a sign up to the next white space, quotes and all.
std::string Unparseable(std::string_view text, size_t& at) {
    enum class In { Plain, Comment, Basic, Literal, MultiBasic, MultiLiteral } in = In::Plain;
    const auto byte = [&](size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    };
    const auto quotes = [&](size_t i, char quote) {
        size_t n = 0;
        while (n < 5 && i + n < text.size() && text[i + n] == quote)
            ++n;
        return n;
    };
    const auto endsValue = [](unsigned char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ']' || c == '}' ||
               c == ',' || c == '#';
    };
    const auto isDate = [&](size_t from, size_t to) {  // 1979-05-27
        if (to - from != 10) return false;
        for (size_t k = 0; k < 10; ++k) {
            const char d = text[from + k];
            if (k == 4 || k == 7 ? d != '-' : !std::isdigit(static_cast<unsigned char>(d)))
                return false;
        }
        return true;
    };
    const char* const plainAscii = "a character outside ASCII outside a string or comment";
    size_t i = text.starts_with("\xef\xbb\xbf") ? 3 : 0;  // a byte order mark
    char last = '\n';          // the last byte outside strings but white space
    size_t number = SIZE_MAX;  // where the value that began with a digit or a sign began
    while (i < text.size()) {
        at = i;
        const unsigned char c = byte(i);
        if (c >= 0x80) {
            if (Utf8Length(text, i) == 0) return "not valid UTF-8";
            if (in == In::Plain) return plainAscii;
            i += Utf8Length(text, i);
            continue;
        }
        switch (in) {
            case In::Plain:
                if (number != SIZE_MAX) {
                    if (!endsValue(c)) {
                        last = static_cast<char>(c);
                        ++i;
                        continue;
                    }
                    // A date, a space and a time are one value.
                    const bool dateTime = c == ' ' && isDate(number, i);
                    number = dateTime ? i + 1 : SIZE_MAX;
                    if (dateTime) {
                        ++i;
                        continue;
                    }
                }
                if (c == '#') in = In::Comment;
                if ((std::isdigit(c) || c == '+' || c == '-') &&
                    (i == 0 || !(std::isalnum(byte(i - 1)) || byte(i - 1) == '_' ||
                                 byte(i - 1) == '-' || byte(i - 1) == '.')))
                    number = i;
                if ((c == '"' || c == '\'') &&
                    std::string_view("=[{,.\n").find(last) != std::string_view::npos) {
                    const bool multi = quotes(i, static_cast<char>(c)) >= 3;
                    in = c == '"' ? (multi ? In::MultiBasic : In::Basic)
                                  : (multi ? In::MultiLiteral : In::Literal);
                    i += multi ? 3 : 1;
                    continue;
                }
                if (c == '\n' || (c != ' ' && c != '\t' && c != '\r')) last = static_cast<char>(c);
                break;
            case In::Comment:
                if (c == '\n') {
                    in = In::Plain;
                    last = '\n';
                }
                break;
            case In::Basic:
            case In::Literal:
                if (c == '\n' || c == (in == In::Basic ? '"' : '\'')) {
                    in = In::Plain;
                    last = static_cast<char>(c);
                }
                if (in == In::Basic && c == '\\') {
                    if (byte(i + 1) >= 0x80) {
                        at = i + 1;
                        return plainAscii;
                    }
                    i += 2;
                    continue;
                }
                break;
            case In::MultiBasic:
            case In::MultiLiteral: {
                const char quote = in == In::MultiBasic ? '"' : '\'';
                if (c == quote) {
                    const size_t n = quotes(i, quote);
                    if (n >= 3) {
                        in = In::Plain;
                        last = quote;
                    }
                    i += n;
                    continue;
                }
                if (in == In::MultiBasic && c == '\\') {
                    size_t next = i + 1;
                    // A line-ending backslash: the parser skips the white space after it and
                    // tests the next character as white space.
                    if (byte(next) == ' ' || byte(next) == '\t' || byte(next) == '\r' ||
                        byte(next) == '\n') {
                        while (byte(next) == ' ' || byte(next) == '\t' || byte(next) == '\r' ||
                               byte(next) == '\n')
                            ++next;
                        if (byte(next) >= 0x80) {
                            at = next;
                            return plainAscii;
                        }
                        i = next;
                        continue;
                    }
                    if (byte(next) >= 0x80) {
                        at = next;
                        return plainAscii;
                    }
                    i += 2;
                    continue;
                }
                break;
            }
        }
        ++i;
    }
    return {};
}

/// The parser's description of an error with what it quotes from the file masked: the
/// quoted text may be (part of) a secret's value. Single punctuation characters stay, so that
/// "expected '=', saw ','" still reads.
std::string MaskQuoted(std::string_view description) {
    std::string out;
    size_t pos = 0;
    while (pos < description.size()) {
        const size_t open = description.find('\'', pos);
        const size_t close =
            open == std::string_view::npos ? open : description.find('\'', open + 1);
        if (close == std::string_view::npos) break;
        out.append(description.substr(pos, open + 1 - pos));
        const std::string_view quoted = description.substr(open + 1, close - open - 1);
        const bool punctuation =
            quoted.size() == 1 && std::ispunct(static_cast<unsigned char>(quoted[0]));
        out += punctuation ? std::string(quoted) : std::string("...");
        out += '\'';
        pos = close + 1;
    }
    out.append(description.substr(std::min(pos, description.size())));
    return out;
}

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

/// Text from a file for a log line: control characters as escapes, so that it stays one line.
std::string OneLine(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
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

    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        Log::Print("settings: cannot open " + path + " (" +
                   (std::filesystem::is_directory(status) ? "a folder" : "not a regular file") +
                   "); using the defaults");
        return false;
    }
    std::string text;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Log::Print("settings: cannot open " + path + "; using the defaults");
            return false;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception& e) {
        Log::Print("settings: cannot read " + path + " (" + e.what() + "); using the defaults");
        return false;
    }
    return LoadText(text, path);
}

bool Settings::LoadText(std::string_view text, const std::string& fileName) {
    Reset();
    const std::string name = OneLine(fileName);
    size_t at = 0;
    if (const std::string why = Unparseable(text, at); !why.empty()) {
        const auto line = 1 + std::count(text.begin(), text.begin() + at, '\n');
        Log::Print("settings: " + name + ":" + std::to_string(line) + ": " + why +
                   "; using the defaults");
        return false;
    }

    toml::table root;
    try {
        root = toml::parse(text, name);
    } catch (const toml::parse_error& error) {
        Log::Print("settings: " + name + ":" + std::to_string(error.source().begin.line) + ": " +
                   MaskQuoted(error.description()) + "; using the defaults");
        return false;
    }

    // Tables and dotted keys both arrive as nested tables: walk them down to the leaves.
    std::function<void(const toml::table&, const std::string&)> walk =
        [&](const toml::table& table, const std::string& prefix) {
            for (const auto& [key_name, node] : table) {
                std::string key = prefix.empty() ? std::string(key_name.str())
                                                 : prefix + "." + std::string(key_name.str());
                auto known = values_.find(key);
                if (known != values_.end()) {
                    Value value;
                    if (Convert(node, known->second, value)) {
                        known->second = std::move(value);
                    } else {
                        Log::Print("settings: " + name + ": '" + key + "' must be a " +
                                   KindName(KindOf(known->second)) + "; keeping its default");
                    }
                } else if (node.is_table() && HasKeysBelow(key)) {
                    walk(*node.as_table(), key);
                } else {
                    std::string line =
                        "settings: " + name + ": unknown key '" + OneLine(key) + "' ignored";
                    std::string suggestion = Suggest(key);
                    if (!suggestion.empty()) line += " (did you mean '" + suggestion + "'?)";
                    Log::Print(line);
                }
            }
        };
    walk(root, "");

    // A value whose `${key}` references nest too deep, too often or grow too long is refused.
    // When a default goes too far, the file's values that it names (directly or through other
    // defaults) are refused in its place. Each round refuses at least one value of the file.
    const std::string limits = " (${...} references nested more than " +
                               std::to_string(kMaxExpandDepth) + " deep, more than " +
                               std::to_string(kMaxExpansions) + " of them, or longer than " +
                               std::to_string(kMaxExpandedSize) + " bytes); keeping its default";
    for (bool refused = true; refused;) {
        // Every value that goes too far as the file stands, then all of them at once, so that
        // the outcome does not depend on the order of the keys.
        std::vector<std::pair<std::string, std::string>> refusals;  // {culprit, the one too far}
        for (const auto& [key, value] : values_) {
            const std::string* text = std::get_if<std::string>(&value);
            std::string expanded;
            int expansions = 0;
            if (!text || IsSecret(key) || Expand(*text, 0, expansions, expanded)) continue;
            if (value != Defaults().find(key)->second) {
                refusals.emplace_back(key, key);
            } else {
                for (const std::string& culprit : NamedFromFile(key))
                    refusals.emplace_back(culprit, key);
            }
        }
        refused = false;
        for (const auto& [culprit, key] : refusals) {
            Value& value = values_.find(culprit)->second;
            const Value& original = Defaults().find(culprit)->second;
            if (value == original) continue;  // refused already, for another key
            Log::Print("settings: " + name + ": '" + culprit + "' " +
                       (culprit == key ? "expands too far" : "makes '" + key + "' expand too far") +
                       limits);
            value = original;
            refused = true;
        }
    }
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

bool Settings::Expand(const std::string& text, int depth, int& expansions, std::string& out) const {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t open = text.find("${", pos);
        size_t close = open == std::string::npos ? std::string::npos : text.find('}', open + 2);
        if (close == std::string::npos) break;
        out.append(text, pos, open - pos);
        std::string_view name = std::string_view(text).substr(open + 2, close - open - 2);
        auto it = values_.find(name);
        if (it != values_.end() && KindOf(it->second) == Kind::String && !IsSecret(name)) {
            if (depth >= kMaxExpandDepth || ++expansions > kMaxExpansions) return false;
            if (!Expand(std::get<std::string>(it->second), depth + 1, expansions, out))
                return false;
        } else {
            out.append(text, open, close + 1 - open);
        }
        if (out.size() > kMaxExpandedSize) return false;
        pos = close + 1;
    }
    out.append(text, std::min(pos, text.size()));
    return out.size() <= kMaxExpandedSize;
}

std::vector<std::string> Settings::NamedFromFile(const std::string& key) const {
    std::vector<std::string> named;
    std::vector<std::string> todo{key};
    std::set<std::string, std::less<>> seen{key};
    while (!todo.empty()) {
        const auto it = values_.find(todo.back());
        todo.pop_back();
        const std::string* text = std::get_if<std::string>(&it->second);
        if (!text) continue;
        for (size_t open = text->find("${"); open != std::string::npos;
             open = text->find("${", open + 2)) {
            const size_t close = text->find('}', open + 2);
            if (close == std::string::npos) break;
            const std::string name = text->substr(open + 2, close - open - 2);
            if (!values_.count(name) || IsSecret(name) || !seen.insert(name).second) continue;
            if (values_.find(name)->second != Defaults().find(name)->second) {
                named.push_back(name);
            } else {
                todo.push_back(name);
            }
        }
    }
    return named;
}

std::string Settings::Expanded(std::string_view key, const std::string& text) const {
    std::string out;
    int expansions = 0;
    if (Expand(text, 0, expansions, out)) return out;
    Log::Print("settings: '" + std::string(key) + "' expands too far; reading it as empty");
    return {};
}

std::string Settings::String(std::string_view key) const {
    const Value* value = Find(key, Kind::String);
    return value ? Expanded(key, std::get<std::string>(*value)) : std::string();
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
                    out << Quote(Expanded(key, text));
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
