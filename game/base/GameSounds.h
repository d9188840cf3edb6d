#pragma once
#include <functional>
#include <string>

namespace zv {

/// The level classes' way to the sound registry's one instance: a call with no registry in
/// the running game (a level opened on its own, a test) plays nothing. The registry stands
/// above the level code, so it plugs itself in here when it starts and out when it goes.
class GameSounds {
  public:
    using Action = std::function<void(const std::string&)>;

    static void Play(const std::string& name);
    static void Stop(const std::string& name);

    /// Installs the registry's play and stop; empty actions take it out again.
    static void Connect(Action play, Action stop);
};

}  // namespace zv
