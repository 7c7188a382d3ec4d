#pragma once
// Base of the managers that exist once in the scene and are reached from anywhere through a
// static instance (game manager, catalogs, effect pools, ads manager).
#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace game {

template <class T>
class SingletonMonobehaviour : public engine::Component {
public:
    // The registered manager, or nullptr before one was created and once it has been destroyed.
    static T* Instance() { return instance_.get(); }

protected:
    // Creation step. A second manager of the same type destroys its own scene object; the first
    // stays registered. Derived managers with creation work of their own run this first.
    void Awake() override {
        T* self = static_cast<T*>(this);
        T* registered = instance_.get();
        if (registered && registered != self) {
            scene().Destroy(&gameObject());
            return;
        }
        instance_ = engine::Handle<T>(self);
    }

    // True when this component is the registered one (a duplicate's creation work may check it).
    bool IsRegisteredInstance() const { return instance_.get() == static_cast<const T*>(this); }

private:
    static inline engine::Handle<T> instance_;
};

}  // namespace game
