#pragma once
#include <memory>
#include <optional>
#include <string>

namespace zv {

/// Secrets that outlive the run (the player's Facebook login), kept by the desktop's secret
/// store: never in a plain file, never in the preferences, never in the log. A call may wait on
/// the store (it can be slow to answer, or ask the user to unlock it): make calls off the main
/// thread and bring the answer back to it.
class SecretStore {
  public:
    virtual ~SecretStore() = default;
    /// The secret kept under `key`; none when there is none or no store answers.
    virtual std::optional<std::string> Load(const std::string& key) = 0;
    /// Keeps `secret` under `key` (replacing what was there), shown to the user as `label`;
    /// false when no store answers.
    virtual bool Save(const std::string& key, const std::string& label,
                      const std::string& secret) = 0;
    /// Forgets what is kept under `key`.
    virtual void Erase(const std::string& key) = 0;

    /// The desktop's Secret Service, through libsecret (the D-Bus session's).
    static std::shared_ptr<SecretStore> Desktop();
    /// The store of the run: the desktop's, unless another was put in its place.
    static std::shared_ptr<SecretStore> Current();
    /// Puts `store` in the desktop's place (tests); null puts the desktop's back.
    static void Use(std::shared_ptr<SecretStore> store);
};

}  // namespace zv
