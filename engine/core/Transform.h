#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace zv {

class GameObject;

/// Position, rotation about the view axis and scale of an object, relative to its parent.
/// Children are kept in sibling order, which is also their draw order.
class Transform {
  public:
    explicit Transform(GameObject* owner) : gameObject_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return gameObject_; }

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    /// World position.
    Vec3 position() const;
    void SetPosition(Vec3 p);

    /// Local rotation about the view axis in degrees.
    float localAngle() const { return localAngle_; }
    void SetLocalAngle(float degrees);
    Quaternion localRotation() const { return Quaternion::FromAngle(localAngle_); }
    void SetLocalRotation(Quaternion q) { SetLocalAngle(q.Angle()); }
    /// World rotation about the view axis in degrees (the sum of the chain's angles).
    float angle() const;
    void SetAngle(float degrees);
    Quaternion rotation() const { return Quaternion::FromAngle(angle()); }
    void SetRotation(Quaternion q) { SetAngle(q.Angle()); }
    /// Euler z of the world rotation in [0, 360).
    float eulerZ() const;
    /// Turns the object so that its up axis points along `direction` in world space.
    void SetUp(Vec2 direction);

    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);
    /// The product of the scales up the chain (exact without non-uniform scale under rotation).
    Vec2 lossyScale() const;

    /// Local to world map of this object.
    const Affine2D& LocalToWorld() const;
    Vec2 TransformPoint(Vec2 local) const { return LocalToWorld().Apply(local); }
    Vec2 InverseTransformPoint(Vec2 world) const { return LocalToWorld().Inverse().Apply(world); }

    Transform* parent() const { return parent_; }
    /// Moves this object under `parent` (null: a root object), as its last child. With
    /// `worldPositionStays` the world pose is kept; otherwise the local values are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    /// Moves this object to `index` among its siblings (clamped), which sets its draw order.
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    /// Finds a descendant by a slash-separated path of names ("Panel/Stars/Star2").
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;

    /// Grows every time the world pose of this object changes (its own or an ancestor's).
    uint32_t version() const { return version_; }
    /// Grows every time the shape of this object's subtree changes: an object moved in, out
    /// or among its siblings by SetParent or SetSiblingIndex, or a component added to or
    /// removed from a live object of the subtree. Objects just made (they have no component
    /// yet) and objects freed at the frame's end do not count: a structure kept against this
    /// version holds its objects through handles.
    uint32_t treeVersion() const { return treeVersion_; }

  private:
    friend class GameObject;
    friend class Component;
    friend class World;
    void Invalidate();
    // Grows the tree version of this object and of every ancestor.
    void TreeChanged();
    std::vector<Transform*>& SiblingList();

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    float localAngle_ = 0;
    Vec3 localScale_{1, 1, 1};
    mutable Affine2D world_{};
    mutable float worldAngle_ = 0;
    mutable float worldZ_ = 0;
    mutable bool dirty_ = true;
    uint32_t version_ = 1;
    uint32_t treeVersion_ = 1;
};

}  // namespace zv
