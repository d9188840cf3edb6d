#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zv {

/// Deployment settings: advert ids, the AWS region and identity pool, the Facebook app, service
/// endpoints, the probe and store page addresses. Every setting has a compiled-in default (see
/// Defaults()); a TOML file given by `--config FILE` or `$ZORVANE_CONFIG` overrides some of them.
/// Keys are dotted paths ("aws.region"), written in the file either as tables or dotted keys.
///
/// A string setting may name another setting as `${key}` ("https://dynamodb.${aws.region}...");
/// the reference is replaced when the value is read. Secret settings are never substituted.
class Settings {
  public:
    /// One setting's value; its alternative is the setting's kind.
    using Value = std::variant<std::string, double, int, bool>;
    /// The kinds, in the order of Value's alternatives.
    enum class Kind { String, Number, Int, Bool };

    /// Every setting the game knows, with its default value (which also fixes its kind). To add a
    /// setting, add one line to the table in Settings.cpp.
    static const std::map<std::string, Value, std::less<>>& Defaults();

    /// The settings of this run.
    static Settings& Get();

    /// The settings file to load: `commandLineConfig` when given, else `$ZORVANE_CONFIG`, else
    /// empty (defaults only).
    static std::string ConfigPath(const std::string& commandLineConfig);

    /// Resets every setting to its default, then applies the file at `path` (an empty path
    /// leaves the defaults). A file that cannot be read (a folder, say) or parsed, or that is not
    /// UTF-8, logs one line with the file and line and keeps the defaults; a value of the wrong
    /// kind logs the key and keeps its default, and so does a value whose `${key}` references
    /// nest too deep or grow too long; an unknown key is logged and ignored. No line quotes a
    /// value from the file. Returns false when the file could not be used.
    bool Load(const std::string& path);
    /// Load() of a file's text; `name` stands for the file in the log lines.
    bool LoadText(std::string_view text, const std::string& fileName);

    /// Back to the compiled-in defaults.
    void Reset();

    /// Overrides one setting (tests, tools). An int is accepted for a number setting. Returns
    /// false, with a log line, for an unknown key or a value of the wrong kind.
    bool Set(std::string_view key, Value value);

    /// Typed reads. Reading an unknown key or one of another kind is a programming error: it logs
    /// a line and yields the empty value ("", 0, false). Number() also reads integer settings.
    std::string String(std::string_view key) const;
    double Number(std::string_view key) const;
    int Int(std::string_view key) const;
    bool Bool(std::string_view key) const;

    /// Every setting as `key = value` lines in key order, with `${key}` references replaced and
    /// secret values masked, safe to print.
    std::string Dump() const;

    /// True for keys whose values must never be printed: names containing "secret", "token" or
    /// "key" (such as facebook.client_token).
    static bool IsSecret(std::string_view key);

    /// The kind's name as log lines use it ("number").
    static const char* KindName(Kind kind);
    static Kind KindOf(const Value& value) { return static_cast<Kind>(value.index()); }

  private:
    Settings();
    const Value* Find(std::string_view key, Kind kind) const;
    /// Appends `text` to `out` with its references replaced; false once the expansion goes
    /// deeper, more often or longer than the limits allow.
    bool Expand(const std::string& text, int depth, int& expansions, std::string& out) const;
    /// The settings that differ from their defaults and that `key` names, directly or through
    /// settings still at their defaults.
    std::vector<std::string> NamedFromFile(const std::string& key) const;
    /// `text` of setting `key`, expanded; empty, with a line, past the limits.
    std::string Expanded(std::string_view key, const std::string& text) const;

    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace zv
