/*
 * Runs a crossbow's cycle of loading, firing and reloading, and draws its string. Start creates
 * the arrow pool and loads the weapon; Shoot spends the load on a fan of pooled arrows, and Update
 * counts the time until the next load. Arrows come back through ReleaseArrow, or all together when
 * the weapon is disabled. The preview component shares only the string drawing.
 */
#include "game/combat/weapons/arbalest.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/line_renderer.h"
#include "game/combat/weapons/arrow.h"
#include "game/combat/weapons/weapon_feedback.h"

namespace game {

namespace {
// Gives outOfPoolList something lasting to refer to before Start has created the pool.
const std::vector<engine::Handle<engine::GameObject>> kNoArrows;
}

void SetStringLine(engine::LineRenderer& line, const engine::GameObject* a, const engine::GameObject* middle,
                   const engine::GameObject* b) {
    if (!a || !middle || !b) return;
    line.useWorldSpace = true;
    line.SetPositions({a->transform().position(), middle->transform().position(), b->transform().position()});
}

void Arbalest::Awake() {
    MeleeWeapon::Awake();
    lineRenderer = GetComponent<engine::LineRenderer>();
}

void Arbalest::Start() {
    MeleeWeapon::Start();
    arrowPool = std::make_unique<ProjectilePool>(scene(), arrowPrefab, &transform());
    arrowLoaded = true;
}

void Arbalest::OnDisable() {
    MeleeWeapon::OnDisable();
    // Arrows in flight or stuck go back first, then everything the pool keeps is destroyed.
    if (arrowPool) arrowPool->ReleaseAllAndClear();
}

const std::vector<engine::Handle<engine::GameObject>>& Arbalest::outOfPoolList() const {
    return arrowPool ? arrowPool->outOfPool() : kNoArrows;
}

// The argument is ignored; the fan size comes from numberArrowPerShoot. The load is spent before
// any arrow is fetched, so it is gone even if the pool yields none.
void Arbalest::Shoot(int) {
    if (!arrowLoaded || !arrowPool) return;
    arrowLoaded = false;
    engine::GameObject* spawn = arrowSpawnPoint.get();
    const engine::Transform& from = spawn ? spawn->transform() : transform();
    const engine::Vec3 aim = from.up();
    for (const engine::Vec3& direction : FanDirections(numberArrowPerShoot, angleStep, aim)) {
        engine::GameObject* go = arrowPool->Get();
        if (!go) continue;
        if (Arrow* arrow = go->GetComponent<Arrow>()) {
            // SetUp comes first because it detaches and places the arrow, and Shoot then activates
            // it and applies the impulse from that pose. All arrows start facing the common aim;
            // only their launch directions differ.
            arrow->SetUp(&gameObject(), owner(), from.position(), engine::LookRotation(aim));
            arrow->Shoot(direction);
        }
    }
    weapon_feedback::PlaySound("ArrowShooted", 0.8f, 1.2f);
}

void Arbalest::ReleaseArrow(engine::GameObject* arrow) {
    if (arrowPool) arrowPool->Release(arrow);
}

// Unloaded, the middle point coincides with the second end, so the string runs straight from point
// 1 to point 2; loaded, it bends through point 3.
void Arbalest::UpdateString() {
    if (engine::LineRenderer* line = lineRenderer.get())
        SetStringLine(*line, stringPoint1.get(), arrowLoaded ? stringPoint3.get() : stringPoint2.get(),
                      stringPoint2.get());
}

void Arbalest::Update() {
    MeleeWeapon::Update();
    UpdateString();
    // A deactivated weapon keeps drawing its string but no longer reloads.
    if (!isActived()) return;
    if (engine::GameObject* shown = staticArrow.get(); shown && shown->activeSelf() != arrowLoaded)
        shown->SetActive(arrowLoaded);
    if (!arrowLoaded) {
        loadArrowTimer += engine::Time::deltaTime();
        // The comparison is strict: with a load time of 1 s and frames of 0.25 s, the fourth frame
        // reaches exactly 1 and the fifth reloads.
        if (loadArrowTimer > loadArrowTime) {
            loadArrowTimer = 0;
            arrowLoaded = true;
        }
    }
}

void ArbalestPreview::Awake() { lineRenderer = GetComponent<engine::LineRenderer>(); }

void ArbalestPreview::Update() {
    if (engine::LineRenderer* line = lineRenderer.get())
        SetStringLine(*line, stringPoint1.get(), stringPoint3.get(), stringPoint2.get());
}

} // namespace game
