#pragma once
// Components: behaviour attached to a scene object. Override only the steps a class needs.
//
// Lifecycle, driven by the scene (see Scene for the per-frame order):
//  Awake      once, when the component first becomes part of an active hierarchy (inside
//             Instantiate / AddComponent / SetActive(true));
//  OnEnable   every time it becomes enabled and active in the hierarchy (right after Awake);
//  Start      once, before its first Update (at the next start pass of the frame);
//  FixedUpdate every physics step; Update every frame; LateUpdate after the sequence pass;
//  OnDisable  when it stops being enabled and active; OnDestroy at the end of the frame it is
//             destroyed in (only for components whose Awake ran).
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Collider;   // defined by the physics layer
struct Collision; // defined by the physics layer

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Scene& scene() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    // Enabling or disabling runs OnEnable / OnDisable when the object is active in the hierarchy.
    // Updates stop while disabled; timed sequences keep running.
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Timed sequences owned by this component. Starting one on an inactive object logs a warning
    // and does nothing.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& c);
    void StopAllCoroutines();

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Lifecycle steps.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The three per-frame steps. A component that does not override one is left out of that
    // step from the first time it is reached (the plain versions say so), so a scene of many
    // parts pays only for the parts that take part.
    virtual void FixedUpdate() { idleSteps_ |= kIdleFixedUpdate; }
    virtual void Update() { idleSteps_ |= kIdleUpdate; }
    virtual void LateUpdate() { idleSteps_ |= kIdleLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Immediate-mode pass, after rendering. The plain version records that this component draws
    // nothing there, as with the frame steps.
    virtual void OnGUI() { idleSteps_ |= kIdleGUI; }
    // Application focus: paused true when the app goes to the background, false when it returns.
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}

    // Physics notifications (raised by the physics layer on both objects involved). As with the
    // frame steps, the plain versions record that this component does nothing with them, so the
    // physics layer need not gather contacts for an object that no component listens to.
    virtual void OnTriggerEnter(Collider& other) { idleContacts_ |= kIdleTriggerEnter; }
    virtual void OnTriggerStay(Collider& other) { idleContacts_ |= kIdleTriggerStay; }
    virtual void OnTriggerExit(Collider& other) { idleContacts_ |= kIdleTriggerExit; }
    virtual void OnCollisionEnter(const Collision& collision) { idleContacts_ |= kIdleCollisionEnter; }
    virtual void OnCollisionStay(const Collision& collision) { idleContacts_ |= kIdleCollisionStay; }
    virtual void OnCollisionExit(const Collision& collision) { idleContacts_ |= kIdleCollisionExit; }
    enum : unsigned char {
        kIdleTriggerEnter = 1,
        kIdleTriggerStay = 2,
        kIdleTriggerExit = 4,
        kIdleCollisionEnter = 8,
        kIdleCollisionStay = 16,
        kIdleCollisionExit = 32,
    };
    // Whether this component is known to do nothing with the notification `kIdle...` names.
    bool IgnoresNotification(unsigned char kind) const { return (idleContacts_ & kind) != 0; }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Scene;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false; // OnEnable ran without a matching OnDisable
    bool dead_ = false;         // destruction under way; skipped by every pass
    enum : unsigned char { kIdleFixedUpdate = 1, kIdleUpdate = 2, kIdleLateUpdate = 4, kIdleGUI = 8 };
    unsigned char idleSteps_ = 0; // the steps this component does nothing in
    unsigned char idleContacts_ = 0; // the physics notifications it does nothing with
};

} // namespace engine
