/*
 * Carries scene objects from creation through awakening and frame steps to deferred destruction.
 * New objects are collected while a build is open and awakened when it closes. Activate enters a
 * component once into the lists from which Tick drives Start, the updates and the GUI pass.
 * Destroy merely queues a request; ProcessDestroyQueue, at the end of a frame or of the scene,
 * runs the callbacks, purges the dead from the lists and only then frees memory. Callbacks may
 * create, deactivate or destroy things, so many loops walk handles, copies or a count taken
 * beforehand.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {
// Not owned. Null when no scene is alive, which the free functions at the end check for.
Scene* g_current = nullptr;

// The scenes alive, oldest first: when the current one goes, the newest left becomes current (a
// pointer to "the one before" would dangle once that one went first).
static std::vector<Scene*>& LiveScenes() {
    // Built on the first call, so a Scene constructed during static initialization finds the list
    // ready.
    static std::vector<Scene*> scenes;
    return scenes;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Scene

Scene::Scene() {
    LiveScenes().push_back(this);
    g_current = this;
}

Scene::~Scene() {
    // Teardown callbacks run first, while the scene's lists and clock still exist and the scene is
    // still listed as alive.
    ProcessDestroyQueue(true);
    routines_.clear();
    std::vector<Scene*>& live = LiveScenes();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // With A, B and C alive and C current, destroying C makes B current; destroying A leaves C
    // current.
    if (g_current == this) g_current = live.empty() ? nullptr : live.back();
}

Scene* Scene::Current() { return g_current; }
void Scene::MakeCurrent() { g_current = this; }

GameObject* Scene::CreateGameObject(const std::string& name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, name));
    GameObject* go = owned.get();
    // Remembers the slot in objects_, so destruction can remove the object without searching.
    // ProcessDestroyQueue keeps it right when it moves objects.
    go->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    if (parent) {
        go->transform_.parent_ = parent;
        parent->children_.push_back(&go->transform_);
        // An object made under an inactive parent starts inactive, so components attached to it
        // stay asleep until PropagateActive switches it on.
        go->activeInHierarchy_ = parent->gameObject().activeInHierarchy();
    }
    if (!buildMarks_.empty()) {
        go->inBuild_ = true;
        building_.push_back(go);
    }
    return go;
}

// Marks nest like a stack. If the outer build opens at 0 and creates 3 objects, a nested one gets
// mark 3; when it has created 2, its end takes entries 3 and 4 and cuts building_ back to 3,
// leaving the first three to the outer end.
void Scene::BeginBuild() { buildMarks_.push_back(building_.size()); }

void Scene::EndBuild() {
    if (buildMarks_.empty()) return;
    // Everything created since the matching BeginBuild awakes now, so a nested Instantiate inside
    // a builder returns a live hierarchy like any other; the outer build's own objects wait for
    // the outer end.
    const size_t mark = buildMarks_.back();
    buildMarks_.pop_back();
    std::vector<GameObject*> built(building_.begin() + static_cast<std::ptrdiff_t>(mark), building_.end());
    building_.resize(mark);
    // Cleared for the whole batch before any Awake runs, so a component that an Awake adds to one
    // of these objects is activated at once by OnComponentAttached instead of waiting for a build
    // that has already closed.
    for (GameObject* go : built) go->inBuild_ = false;
    std::vector<Handle<GameObject>> handles(built.begin(), built.end());
    for (auto& h : handles) {
        GameObject* go = h.get();
        // Components of an inactive object are left unawoken here; PropagateActive awakes them
        // when the object is first switched on.
        if (!go || !go->activeInHierarchy()) continue;
        // Copy: Awake may add components.
        std::vector<Component*> comps;
        for (auto& c : go->components_) comps.push_back(c.get());
        std::vector<Handle<Component>> ch(comps.begin(), comps.end());
        for (auto& c : ch)
            if (c && c->gameObject_->activeInHierarchy()) Activate(*c);
    }
}

GameObject* Scene::Instantiate(const std::string& templateName, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    const TemplateBuilder* b = Templates::Find(templateName);
    if (!b) {
        Log::Error("Instantiate: no template named '" + templateName + "'");
        return nullptr;
    }
    return Instantiate(*b, position, rotation, parent);
}

GameObject* Scene::Instantiate(const TemplateBuilder& builder, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    // Parent and pose are set while the build is still open, so every Awake and OnEnable already
    // sees the root in its final place. A builder that returns null still has its build closed.
    BeginBuild();
    GameObject* root = builder(*this);
    if (root) {
        if (parent) root->transform().SetParent(parent, false);
        root->transform().SetPositionAndRotation(position, rotation);
    }
    // EndBuild runs Awake, which is free to get rid of the root; the handle then yields null
    // instead of a dangling pointer.
    Handle<GameObject> h(root);
    EndBuild();
    return h.get();
}

void Scene::OnComponentAttached(Component& c) {
    if (c.gameObject_->inBuild_) return; // the build's end awakes it
    if (c.gameObject_->activeInHierarchy()) Activate(c);
}

// May be called repeatedly: awoken_ lets the first part run once, and enableCalled_ pairs each
// OnEnable with a later OnDisable. Both flags are set before their callback, so a nested call does
// not repeat it.
void Scene::Activate(Component& c) {
    if (c.dead_) return;
    Handle<Component> h(&c);
    if (!c.awoken_) {
        c.awoken_ = true;
        // Listed before Awake runs, so components awakened from inside that Awake come after this
        // one in each list. Disabled components are listed too; the passes skip them.
        components_.push_back(&c);
        for (auto& list : stepLists_) list.push_back(&c);
        pendingStart_.push_back(&c);
        c.Awake();
        // The handle is tested first, because `c` itself may be gone after Awake.
        if (!h || c.dead_) return;
    }
    if (c.enabled_ && !c.enableCalled_ && c.gameObject_->activeInHierarchy()) {
        c.enableCalled_ = true;
        c.OnEnable();
    }
}

// OnDisable runs only if OnEnable did, but sequences stop either way: a component that was
// disabled earlier can still have some running.
void Scene::Deactivate(Component& c) {
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
    StopRoutinesOf(c);
}

void Scene::PropagateActive(GameObject& go, bool parentActive) {
    const bool now = go.activeSelf_ && parentActive;
    // Children derive their state from this one, so if it is unchanged nothing below changes.
    // Switching on a child of an inactive parent ends here.
    if (now == go.activeInHierarchy_) return;
    go.activeInHierarchy_ = now;
    if (!go.inBuild_) {
        std::vector<Handle<Component>> comps;
        for (auto& c : go.components_) comps.emplace_back(c.get());
        for (auto& c : comps) {
            if (!c || c->dead_) continue;
            if (now) {
                // An earlier callback in this loop may have switched the object off again; the
                // remaining components must then stay asleep.
                if (go.activeInHierarchy_) Activate(*c);
            } else {
                Deactivate(*c);
            }
        }
    }
    // Copied because callbacks may change the child list. Each child gets the object's present
    // state, not `now`, which a callback may have made outdated.
    const auto children = go.transform_.children_;
    for (Transform* child : children) PropagateActive(child->gameObject(), go.activeInHierarchy_);
}

// The first request fixes the time and later ones are ignored. A negative delay counts as 0, and
// the delay runs on scaled time, so it stands still during a hold. The queue keeps the shared life
// record, which shows whether the object still exists.
void Scene::Destroy(Object* object, float delay) {
    if (!object || object->destroyRequested_) return;
    object->destroyRequested_ = true;
    destroyQueue_.push_back({object->life(), time_.time + std::max(0.0f, delay)});
}

GameObject* Scene::Find(const std::string& name) const {
    // For "Hud/Bar/Fill" the slash is at 3: a root named "Hud" is sought and "Bar/Fill" is looked
    // up below it. If that fails, the search goes on to other roots of the same name.
    const auto slash = name.find('/');
    for (const auto& o : objects_) {
        if (!o->activeInHierarchy() || o->dead()) continue;
        if (slash == std::string::npos) {
            if (o->name() == name) return o.get();
        } else if (!o->transform().parent() && o->name() == name.substr(0, slash)) {
            if (Transform* t = o->transform().Find(name.substr(slash + 1)))
                if (t->gameObject().activeInHierarchy()) return &t->gameObject();
        }
    }
    return nullptr;
}

GameObject* Scene::FindIncludingInactive(const std::string& name) const {
    for (const auto& o : objects_)
        if (!o->dead() && o->name() == name) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o->activeInHierarchy() && !o->dead() && o->tag() == tag) out.push_back(o.get());
    return out;
}

GameObject* Scene::FindWithTag(const std::string& tag) const {
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

// `step` picks both the list and the idle bit: 0 fixed, 1 update, 2 late, 3 GUI.
template <class F>
void Scene::ForEachActiveComponent(int step, F f) {
    std::vector<Component*>& list = stepLists_[step];
    static constexpr unsigned char kIdleBit[4] = {Component::kIdleFixedUpdate, Component::kIdleUpdate,
                                                  Component::kIdleLateUpdate, Component::kIdleGUI};
    const unsigned char idle = kIdleBit[step];
    const bool needsStart = step != 3; // the GUI pass draws a component from the frame it is added in
    bool dropped = false;
    // Callbacks may awake components, which appends to this list. The fixed count leaves those to
    // the next pass, and indexing survives a reallocation.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c->dead_ || (needsStart && !c->started_) || !c->enabled_ || !c->gameObject_->activeInHierarchy_) continue;
        if (c->gameObject_->destroyRequested()) continue;
        f(*c);
        dropped |= (c->idleSteps_ & idle) != 0;
    }
    // Components whose idle bit is set leave this step's list; Activate does not add them again,
    // since it fills the lists only on awakening. Erasing waits until after the loop so that the
    // indices hold.
    if (dropped)
        list.erase(
            std::remove_if(list.begin(), list.end(), [idle](Component* c) { return (c->idleSteps_ & idle) != 0; }),
            list.end());
}

void Scene::RunStartPass() {
    if (pendingStart_.empty()) return;
    std::vector<Component*> pending;
    // Taken out whole, so components awakened by a Start collect in the emptied list and wait for
    // the next pass.
    pending.swap(pendingStart_);
    std::vector<Component*> keep;
    std::vector<Handle<Component>> handles(pending.begin(), pending.end());
    for (size_t i = 0; i < handles.size(); ++i) {
        Component* c = handles[i].get();
        if (!c || c->dead_ || c->started_) continue;
        if (!c->isActiveAndEnabled()) {
            keep.push_back(c);
            continue;
        }
        c->started_ = true;
        c->Start();
    }
    // Those still disabled or inactive go back in front to keep awaking order. If A is disabled
    // and B's Start awakes C, the list ends as A, C.
    pendingStart_.insert(pendingStart_.begin(), keep.begin(), keep.end());
}

void Scene::Tick(float frameSeconds, bool render) {
    // A NaN, infinite or negative duration becomes 0; the frame still runs, but no time passes.
    if (!std::isfinite(frameSeconds) || frameSeconds < 0) frameSeconds = 0;
    Scene* const before = g_current;
    // Callbacks use the free Instantiate and Destroy, which must reach the scene being ticked.
    g_current = this;

    time_.frameCount++;
    time_.unscaledDeltaTime = frameSeconds;
    time_.unscaledTime += frameSeconds;
    float scale = time_.timeScale;
    if (time_.holdSeconds > 0) {
        // The hold counts real seconds, and the frame that uses it up is still fully held: 0.01 s
        // left and a 0.016 s frame give 0 left and a scale of 0. Scaled time moves again in the
        // next frame.
        time_.holdSeconds = std::max(0.0f, time_.holdSeconds - frameSeconds);
        scale = 0;
    }
    // The cut comes before the scale: a 0.5 s frame with a maximum of 0.1 and a time scale of 0.5
    // advances 0.05 s, while unscaledTime has advanced by the full 0.5.
    const float scaled = std::min(frameSeconds, time_.maximumDeltaTime) * scale;
    time_.deltaTime = scaled;
    time_.time += scaled;

    RunStartPass();

    fixedAccumulator_ += scaled;
    // A copy, so adding or removing systems during the frame does not disturb these loops; one
    // added now joins in the next frame.
    std::vector<SceneSystem*> systems = systems_;
    // The remainder carries over: with a step of 0.02 and 0.05 accumulated, two steps run and 0.01
    // stays. The small tolerance keeps rounding from delaying a step that is due, and a step
    // length of 0 runs none instead of looping forever.
    while (fixedAccumulator_ + 1e-7 >= time_.fixedDeltaTime && time_.fixedDeltaTime > 0) {
        const float h = time_.fixedDeltaTime;
        fixedAccumulator_ -= h;
        time_.fixedTime += h;
        time_.inFixedStep = true;
        ForEachActiveComponent(0, [](Component& c) { c.FixedUpdate(); });
        for (SceneSystem* s : systems) s->FixedStep(*this, h);
        time_.inFixedStep = false;
    }

    for (SceneSystem* s : systems) s->BeforeUpdate(*this);
    // Gives Start to components awakened since the first pass, for instance in a fixed step,
    // before their first Update.
    RunStartPass();
    ForEachActiveComponent(1, [](Component& c) { c.Update(); });
    ResumeRoutines();
    ForEachActiveComponent(2, [](Component& c) { c.LateUpdate(); });
    if (render)
        for (SceneSystem* s : systems) s->Render(*this);
    ProcessDestroyQueue(false);

    // The scene that was current before this frame may have gone during it (a scene of a menu's
    // backdrop, ended by the match that frame started).
    const std::vector<Scene*>& live = LiveScenes();
    // `before` may point to a destroyed scene, so it is only compared with the live ones, not
    // dereferenced.
    g_current = before && std::find(live.begin(), live.end(), before) != live.end() ? before : this;
}

// Application notifications reach every awoken, enabled and active component, started or not:
// an object created this frame must still hear the pause that may be its last chance to save.
template <class F>
static void ForEachAwokenActive(const std::vector<Component*>& list, F f) {
    // A callback may awake components and grow the list; the snapshot leaves those out of this
    // notification.
    std::vector<Handle<Component>> snapshot(list.begin(), list.end());
    for (auto& h : snapshot)
        if (Component* c = h.get(); c && c->isActiveAndEnabled() && !c->gameObject().destroyRequested()) f(*c);
}

void Scene::SendOnGUI() { ForEachActiveComponent(3, [](Component& c) { c.OnGUI(); }); }

void Scene::SendApplicationPause(bool paused) {
    ForEachAwokenActive(components_, [paused](Component& c) { c.OnApplicationPause(paused); });
}
void Scene::SendApplicationQuit() {
    ForEachAwokenActive(components_, [](Component& c) { c.OnApplicationQuit(); });
}

void Scene::AddSystem(SceneSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) != systems_.end()) return;
    systems_.push_back(system);
    // Stable, so systems of equal order keep the order in which they were added.
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](SceneSystem* a, SceneSystem* b) { return a->order() < b->order(); });
}
void Scene::RemoveSystem(SceneSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// ---- timed sequences

Coroutine Scene::StartRoutine(Component& owner, Routine routine) {
    // Takes the coroutine frame away from `routine`, whose destructor would otherwise destroy it.
    // From here Resume or StopRoutinesOf destroys it.
    auto h = routine.Release();
    if (!h) return {};
    auto state = h.promise().state;
    state->handle = h;
    state->owner = &owner;
    // Listed before the first run, so that a stop issued from within that run finds it.
    routines_.push_back(state);
    Resume(*state);
    return Coroutine(state);
}

void Scene::Resume(detail::RoutineState& s) {
    if (s.finished || !s.handle) return;
    s.wait = detail::RoutineState::Wait::None;
    // Tells StopRoutinesOf that the coroutine is executing and its frame must not be destroyed
    // now.
    s.running = true;
    s.handle.resume();
    s.running = false;
    // The coroutine suspends at its end instead of freeing itself, so done() can be asked here and
    // the frame has to be destroyed by hand. A stop requested during the run takes effect here as
    // well.
    if (s.stopRequested || s.handle.done()) {
        s.finished = true;
        s.handle.destroy();
        s.handle = nullptr;
    }
}

void Scene::ResumeRoutines() {
    using W = detail::RoutineState::Wait;
    // Sequences started during this pass have already run to their first wait, so they are left
    // for the next frame.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        auto s = routines_[i]; // keep alive across the resume
        if (s->finished) continue;
        Component* o = s->owner;
        // Left in the list unresumed; TeardownComponent stops it when the owner is torn down.
        if (o->dead_ || o->gameObject_->destroyRequested()) continue;
        bool ready = false;
        switch (s->wait) {
        case W::None: ready = true; break;
        // The frame comparison keeps a wait from ending in the frame it began, even one of 0
        // seconds.
        case W::Frame: ready = time_.frameCount > s->startFrame; break;
        case W::Seconds: ready = time_.frameCount > s->startFrame && time_.time + 1e-9 >= s->resumeAt; break;
        case W::RealSeconds:
            ready = time_.frameCount > s->startFrame && time_.unscaledTime + 1e-9 >= s->resumeAt;
            break;
        case W::Until: ready = time_.frameCount > s->startFrame && (!s->until || s->until()); break;
        }
        if (ready) Resume(*s);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const auto& s) { return s->finished; }),
                    routines_.end());
}

void Scene::StopRoutinesOf(const Component& c) {
    for (auto& s : routines_) {
        if (s->owner != &c || s->finished) continue;
        s->stopRequested = true;
        // A sequence can deactivate its own object and arrive here while executing. It is then
        // only flagged, and Resume destroys it once it suspends.
        if (!s->running) {
            s->finished = true;
            if (s->handle) s->handle.destroy();
            s->handle = nullptr;
        }
    }
}

// ---- destruction

void Scene::TeardownComponent(Component& c) {
    // A component may be reached twice, by its own request and through its object. dead_ is set
    // before OnDestroy, so Activate refuses it from then on, and OnDestroy goes only to components
    // that had their Awake.
    if (c.dead_) return;
    Handle<Component> h(&c);
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
    StopRoutinesOf(c);
    c.dead_ = true;
    if (c.awoken_) c.OnDestroy();
}

// Runs callbacks and marks the subtree without freeing anything, so objects torn down in the same
// round can still be reached from OnDestroy. A parent enters `doomed` before its children, which
// the deletion order relies on.
void Scene::Teardown(GameObject& go, std::vector<GameObject*>& doomed) {
    if (go.dead_) return;
    go.dead_ = true;
    go.destroyRequested_ = true;
    doomed.push_back(&go);
    // The size is read again each time, so a component added by one of these callbacks is torn
    // down too.
    for (size_t i = 0; i < go.components_.size(); ++i) TeardownComponent(*go.components_[i]);
    const auto children = go.transform_.children_;
    for (Transform* child : children) Teardown(child->gameObject(), doomed);
}

void Scene::ProcessDestroyQueue(bool everything) {
    if (everything) {
        // Queuing the roots is enough, because Teardown descends to the children. A root that was
        // already queued is skipped the second time by its dead_ flag.
        for (auto& o : objects_)
            if (!o->transform_.parent_) {
                o->destroyRequested_ = true;
                destroyQueue_.push_back({o->life(), 0});
            }
    }
    // Callbacks may destroy more objects, and those already due go in the next round. The limit of
    // 16 ends an endless chain; what remains stays queued for a later call.
    for (int round = 0; round < 16 && !destroyQueue_.empty(); ++round) {
        std::vector<PendingDestroy> due, later;
        for (auto& p : destroyQueue_) {
            if (!p.life->object) continue;
            (everything || p.at <= time_.time + 1e-9 ? due : later).push_back(p);
        }
        // The queue now holds just the entries not yet due, and requests made during the teardown
        // below are appended to it.
        destroyQueue_.swap(later);
        if (due.empty()) break;

        std::vector<GameObject*> doomed;
        std::vector<Component*> doomedComponents;
        for (auto& p : due) {
            Object* obj = p.life->object;
            if (!obj) continue;
            if (auto* go = dynamic_cast<GameObject*>(obj)) {
                Teardown(*go, doomed);
            } else if (auto* c = dynamic_cast<Component*>(obj)) {
                if (!c->dead_) {
                    TeardownComponent(*c);
                    doomedComponents.push_back(c);
                }
            }
        }
        // Drop the doomed from every list before deleting them.
        auto isDead = [](Component* c) { return c->dead_; };
        // These lists hold plain pointers, so an entry left behind would dangle after the
        // deletion.
        components_.erase(std::remove_if(components_.begin(), components_.end(), isDead), components_.end());
        for (auto& list : stepLists_) list.erase(std::remove_if(list.begin(), list.end(), isDead), list.end());
        pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), isDead), pendingStart_.end());
        routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const auto& s) { return s->finished; }),
                        routines_.end());
        for (Component* c : doomedComponents) {
            auto& list = c->gameObject_->components_;
            if (c->gameObject_->dead_) continue; // goes with its object
            // Erasing the owning pointer deletes the component; its object lives on.
            list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& u) { return u.get() == c; }),
                       list.end());
        }
        // Detach the roots of doomed subtrees, then delete deepest first.
        for (GameObject* go : doomed) {
            Transform* p = go->transform_.parent_;
            // Only a surviving parent needs its child list corrected; links inside a doomed
            // subtree vanish with it.
            if (p && !p->gameObject().dead_) {
                auto& sib = p->children_;
                sib.erase(std::remove(sib.begin(), sib.end(), &go->transform_), sib.end());
                go->transform_.parent_ = nullptr;
            }
        }
        // For Root, A, A1, B the order is B, A1, A, Root: children before their parents.
        for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
            GameObject* go = *it;
            const size_t idx = go->sceneIndex_;
            // The last object fills the gap: removing slot 2 of 5 moves the object from slot 4 to
            // slot 2 and updates its index. Removal needs no shifting, but objects_ does not keep
            // creation order, which affects which match Find meets first.
            if (idx != objects_.size() - 1) {
                std::swap(objects_[idx], objects_.back());
                objects_[idx]->sceneIndex_ = idx;
            }
            objects_.pop_back();
        }
    }
}

// ---------------------------------------------------------------------------------------------

GameObject* Instantiate(const std::string& name, const Vec3& p, const Quat& r, Transform* parent) {
    // Without a current scene the request has no effect and yields null, with no error logged
    // here.
    Scene* s = Scene::Current();
    return s ? s->Instantiate(name, p, r, parent) : nullptr;
}
void Destroy(Object* object, float delay) {
    if (Scene* s = Scene::Current()) s->Destroy(object, delay);
}
GameObject* FindGameObject(const std::string& name) {
    Scene* s = Scene::Current();
    return s ? s->Find(name) : nullptr;
}

} // namespace engine
