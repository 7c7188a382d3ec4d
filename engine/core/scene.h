#pragma once
// The scene: owns every scene object, runs the frame, and builds templates.
//
// Frame order (Tick):
//  1. time advances (the frame is cut to maximumDeltaTime, then scaled; 0 while a Time::Hold runs)
//  2. start pass: Start of components created since the last pass
//  3. fixed steps while the scaled-time accumulator holds one: FixedUpdate of every component,
//     then each system's FixedStep (physics step and its notifications)
//  4. systems' BeforeUpdate (input and pointer notifications)
//  5. start pass, then Update
//  6. sequence pass: timed sequences whose wait has ended resume
//  7. LateUpdate
//  8. systems' Render (rendering, then the immediate-mode pass)
//  9. deferred destruction of everything destroyed this frame (or whose delay has run out)
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/time.h"

namespace engine {

class Scene;

// Engine services that hook into the frame (physics, input, rendering). Lower `order` runs first.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual int order() const { return 0; }
    virtual void FixedStep(Scene& scene, float dt) {}
    virtual void BeforeUpdate(Scene& scene) {}
    virtual void Render(Scene& scene) {}
};

// A template builds a fresh hierarchy in `scene` and returns its root.
using TemplateBuilder = std::function<GameObject*(Scene& scene)>;

class Templates {
public:
    static void Register(const std::string& name, TemplateBuilder builder);
    static bool Has(const std::string& name);
    static const TemplateBuilder* Find(const std::string& name);
    static std::vector<std::string> Names();
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene game code talks to (the last one constructed that is still alive).
    static Scene* Current();
    void MakeCurrent();

    // The scene whose world (meshes, effects, light, active camera) this scene's renderer draws,
    // under this scene's own immediate-mode pass: itself, unless another scene, run by a component
    // of this one, is shown in its place (a backdrop with a physics world of its own). None goes
    // back to itself; the caller clears it before that scene goes.
    Scene& drawnWorld() { return drawnWorld_ ? *drawnWorld_ : *this; }
    void ShowWorldOf(Scene* other) { drawnWorld_ = other == this ? nullptr : other; }

    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }

    // A new empty object under `parent` (or at the root), active, at the parent's origin.
    GameObject* CreateGameObject(const std::string& name, Transform* parent = nullptr);

    // Builds the named template with its root at the given world pose under `parent`, runs
    // Awake and OnEnable of everything it built, and returns the root. An unknown name logs an
    // error and returns nullptr.
    GameObject* Instantiate(const std::string& templateName, const Vec3& position = Vec3(0),
                            const Quat& rotation = Quat(1, 0, 0, 0), Transform* parent = nullptr);
    // The same for a builder given directly (the authored scene, tests).
    GameObject* Instantiate(const TemplateBuilder& builder, const Vec3& position = Vec3(0),
                            const Quat& rotation = Quat(1, 0, 0, 0), Transform* parent = nullptr);

    // While a build is open, AddComponent on an object created in it defers Awake/OnEnable until
    // that build ends (a nested build awakes its own objects at its own end).
    void BeginBuild();
    void EndBuild();

    // Destroys an object (with its children) or a component at the end of the frame, or
    // `delay` seconds of scaled time later. Destroying twice is harmless.
    void Destroy(Object* object, float delay = 0);

    // First active object with this name (a '/'-separated path is followed from a root).
    GameObject* Find(const std::string& name) const;
    GameObject* FindIncludingInactive(const std::string& name) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    GameObject* FindWithTag(const std::string& tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_)
            if ((includeInactive || o->activeInHierarchy()) && !o->destroyRequested())
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_)
            if ((includeInactive || o->activeInHierarchy()) && !o->destroyRequested())
                for (T* t : o->GetComponents<T>()) out.push_back(t);
        return out;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // Components that enter and leave a list of their kind themselves (cameras: in OnEnable and
    // OnDisable), so that a lookup made every frame reads that list instead of scanning the scene.
    template <class T>
    std::vector<T*>& Registered() { return Shared<std::vector<T*>>(); }

    // One T per scene, made on first use and kept as long as the scene (state that components
    // of one kind share, such as the lists above).
    template <class T>
    T& Shared() {
        std::shared_ptr<void>& slot = registries_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // Runs one frame of `frameSeconds` real time.
    // One frame of `frameSeconds`. Without `render` the frame skips the systems' Render pass: a
    // loop that runs several fixed frames for one shown picture draws only the last.
    void Tick(float frameSeconds, bool render = true);

    // The immediate-mode pass (renderers run it after drawing the scene): OnGUI of every enabled
    // component on an active object, in awaking order.
    void SendOnGUI();

    // Application notifications, delivered to every active component.
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    void AddSystem(SceneSystem* system);
    void RemoveSystem(SceneSystem* system);
    // The first system of type T, if any.
    template <class T>
    T* GetSystem() const {
        for (SceneSystem* s : systems_)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }
    // Owned systems live as long as the scene.
    template <class T, class... Args>
    T* AddOwnedSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = s.get();
        ownedSystems_.push_back(std::move(s));
        AddSystem(raw);
        return raw;
    }

    // Number of live components that take part in the frame (for benchmarks and tests).
    size_t componentCount() const { return components_.size(); }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    void OnComponentAttached(Component& c);
    void Activate(Component& c);
    void Deactivate(Component& c);
    void PropagateActive(GameObject& go, bool parentActive);
    void RunStartPass();
    void ResumeRoutines();
    void ProcessDestroyQueue(bool everything);
    void Teardown(GameObject& go, std::vector<GameObject*>& doomed);
    void TeardownComponent(Component& c);
    void StopRoutinesOf(const Component& c);
    Coroutine StartRoutine(Component& owner, Routine routine);
    void Resume(detail::RoutineState& s);
    template <class F> void ForEachActiveComponent(int step, F f);

    TimeState time_;
    double fixedAccumulator_ = 0;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;   // awoken, in awaking order
    // For each per-frame step (fixed, update, late, GUI), the awoken components that may act in it,
    // in awaking order; one that turns out not to is dropped after the pass that found out.
    std::vector<Component*> stepLists_[4];
    std::vector<Component*> pendingStart_;
    std::vector<GameObject*> building_;    // created while a build is open
    std::vector<size_t> buildMarks_;      // building_.size() at each open BeginBuild
    struct PendingDestroy {
        std::shared_ptr<ObjectLife> life;
        double at;
    };
    Scene* drawnWorld_ = nullptr;
    std::vector<PendingDestroy> destroyQueue_;
    std::vector<std::shared_ptr<detail::RoutineState>> routines_;
    std::vector<SceneSystem*> systems_;
    std::vector<std::unique_ptr<SceneSystem>> ownedSystems_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> registries_;
    bool needsCompaction_ = false;
};

// Conveniences on the current scene.
GameObject* Instantiate(const std::string& templateName, const Vec3& position = Vec3(0),
                        const Quat& rotation = Quat(1, 0, 0, 0), Transform* parent = nullptr);
void Destroy(Object* object, float delay = 0);
GameObject* FindGameObject(const std::string& name);

} // namespace engine
