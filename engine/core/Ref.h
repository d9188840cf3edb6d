#pragma once
#include <memory>

namespace zv {

/// Something a weak handle can point at: it owns a life token that dies with it.
class Trackable {
  public:
    Trackable() : life_(std::make_shared<char>(0)) {}
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable() = default;
    const std::shared_ptr<char>& LifeToken() const { return life_; }

  private:
    std::shared_ptr<char> life_;
};

/// A weak handle to a scene object or component: reads as null once its target is gone.
/// Keep these, never raw pointers, in fields and across waits.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}           // NOLINT: a null handle
    Ref(T* target) : ptr_(target) {  // NOLINT: handles are made from what Find* returns
        if (target) life_ = target->LifeToken();
    }
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}  // NOLINT

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { *this = Ref(); }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace zv
