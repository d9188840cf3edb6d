#pragma once
#include <string>

namespace zv {

/// The level classes' way to the sound registry's one instance: a call with no registry in
/// the running game (a level opened on its own, a test) plays nothing.
class GameSounds {
  public:
    static void Play(const std::string& name);
    static void Stop(const std::string& name);
};

}  // namespace zv
