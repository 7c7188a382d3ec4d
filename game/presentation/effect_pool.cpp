/*
 * Wraps an engine object pool in callbacks that create, activate, deactivate and destroy instances
 * of one template through the owner's scene. Spawn takes an instance, places it and schedules its
 * return on the owner. Each callback tests its handle first, so an instance whose object is
 * already gone is skipped.
 */
#include "game/presentation/effect_pool.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/base/utils.h"

namespace game {

using engine::GameObject;
using engine::Handle;

EffectPool::EffectPool(engine::Component& owner, std::string effectName, std::string templateName, int maxSize,
                       bool attachToOwner)
    : owner_(owner), effectName_(std::move(effectName)) {
    if (templateName.empty() || !engine::Templates::Has(templateName)) return;
    // The callbacks hold this pointer, so the owner must outlive the pool.
    engine::Component* carrier = &owner;
    pool_ = std::make_unique<engine::ObjectPool<Handle<GameObject>>>(
        [carrier, templateName] { return Handle<GameObject>(carrier->scene().Instantiate(templateName)); },
        [carrier, attachToOwner](Handle<GameObject> h) {
            if (!h) return;
            h->SetActive(true);
            if (attachToOwner) h->transform().SetParent(&carrier->transform(), true);
        },
        [](Handle<GameObject> h) {
            if (h) h->SetActive(false);
        },
        [carrier](Handle<GameObject> h) {
            if (h) carrier->scene().Destroy(h.get());
        },
        /*collectionCheck=*/false, DEFAULT_CAPACITY, maxSize);
}

Handle<GameObject> EffectPool::Spawn(const engine::Vec3& position) {
    if (!pool_) {
        // Content should always author the effect; without it a hit simply shows nothing.
        if (!warned_)
            engine::Log::Warning(owner_.name() + ": no effect template for " + effectName_ + "; nothing is shown");
        warned_ = true;
        return {};
    }
    Handle<GameObject> instance = pool_->Get();
    // Set after any parenting and in world space, so the owner's own position does not shift the
    // effect.
    if (instance) instance->transform().SetPosition(position);
    auto* pool = pool_.get();
    // The call keeps a plain pointer, so the pool must still exist whenever a pending release
    // fires.
    Utils::DelayedCall(&owner_, LIFETIME, [pool, instance] { pool->Release(instance); });
    return instance;
}

} // namespace game
