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

    /// While one lives, sets go to a scratch layer in memory that reads see first, and
    /// checkpoints and backups do nothing; the store itself is left as it was. A record being
    /// watched plays the level through this, so that its win changes no saved progress.
    class Scratch {
      public:
        Scratch();
        ~Scratch();
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;
        static bool Active();
    };
};

}  // namespace zv
