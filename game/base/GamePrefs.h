#pragma once
#include <string>

namespace zv {

/// The game's way into the preferences store of the running engine. Without an engine (a bare
/// world in a test) it uses a store in memory, so game classes never need a null check.
class GamePrefs {
  public:
    static int GetInt(const std::string& key, int def = 0);
    static float GetFloat(const std::string& key, float def = 0.f);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static bool HasKey(const std::string& key);
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    /// Writes the log into the main file now: after a win, a purchase or a claim.
    static void Checkpoint();
    /// Checkpoint and keep a backup copy: after a win.
    static void Backup();
};

}  // namespace zv
