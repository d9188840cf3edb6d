#pragma once
#include <functional>
#include <string>

namespace zv {

class GameObject;
class Transform;

/// Pieces of a scene that a folder above the scene's builder makes: the level scene asks for
/// "GiftBox" by name, and the rewards register it. Like a prefab, but built under a parent so
/// that its layout is made against the parent's size.
class SceneParts {
  public:
    using Builder = std::function<GameObject*(Transform* parent)>;

    /// For a static initialiser: `static const int r = SceneParts::Register("GiftBox", ...)`.
    static int Register(const std::string& name, Builder builder);
    /// Builds the part under `parent`; null with a log line when nothing registered it.
    static GameObject* Build(const std::string& name, Transform* parent);
};

}  // namespace zv
