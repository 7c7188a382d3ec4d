#pragma once
// Base of scene objects and components, and the handle that reads as none once its target is gone.
#include <cstddef>
#include <memory>

namespace engine {

class Object;

// Shared between an object and every handle to it; cleared when the object is deleted.
struct ObjectLife {
    Object* object = nullptr;
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->object = nullptr; }

    const std::shared_ptr<ObjectLife>& life() const { return life_; }
    // True once Destroy was called; the object is deleted at the end of the frame (or after its delay).
    bool destroyRequested() const { return destroyRequested_; }

protected:
    Object() : life_(std::make_shared<ObjectLife>(ObjectLife{this})) {}

private:
    friend class Scene;
    std::shared_ptr<ObjectLife> life_;
    bool destroyRequested_ = false;
};

// A reference to an object (or to an interface an object implements) that reads as none once the
// object has been deleted. Game code keeps these across frames instead of raw pointers.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    // From an object that derives from Object.
    template <class U, class = decltype(static_cast<const Object*>(static_cast<U*>(nullptr)))>
    Handle(U* p) : life_(p ? static_cast<const Object*>(p)->life() : nullptr), ptr_(p) {}
    // From an interface pointer and the object that carries it.
    Handle(T* p, const Object* owner) : life_(p && owner ? owner->life() : nullptr), ptr_(p) {}
    template <class U>
    Handle(const Handle<U>& other) : life_(other.life_), ptr_(other.ptr_) {}

    T* get() const { return life_ && life_->object ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { life_.reset(); ptr_ = nullptr; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

private:
    template <class>
    friend class Handle;
    std::shared_ptr<ObjectLife> life_;
    T* ptr_ = nullptr;
};

} // namespace engine
