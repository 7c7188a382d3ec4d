/*
 * Fires a fan of pooled pellets from the muzzle and then reloads on a timer. Start must have
 * created the pool before a shot can leave; Shoot clears bulletLoaded, and Update sets it again
 * after loadBulletTime. Disabling the weapon takes back the pellets in flight but keeps the pool
 * for later shots.
 */
#include "game/combat/weapons/shotgun.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/combat/weapons/weapon_feedback.h"

namespace game {

namespace {
// outOfPoolList returns a reference, so the empty answer given before Start needs an object that
// outlives the call.
const std::vector<engine::Handle<engine::GameObject>> kNoBullets;
}

void ShotGun::Start() {
    MeleeWeapon::Start();
    // Pellets fly free of the weapon: they are created at the scene root.
    bulletPool = std::make_unique<ProjectilePool>(scene(), bulletPrefab, nullptr);
    bulletLoaded = true;
}

void ShotGun::OnDisable() {
    MeleeWeapon::OnDisable();
    if (bulletPool) bulletPool->ReleaseAllAndClear();
}

const std::vector<engine::Handle<engine::GameObject>>& ShotGun::outOfPoolList() const {
    return bulletPool ? bulletPool->outOfPool() : kNoBullets;
}

void ShotGun::Shoot(int) {
    engine::GameObject* muzzle = bulletPoint.get();
    if (bulletPrefab.empty() || !muzzle || !bulletLoaded || !bulletPool) return;
    // The shot is spent here, even if the pool then yields no pellets.
    bulletLoaded = false;
    for (const engine::Vec3& direction : FanDirections(numberBulletPerShoot, angleStep, muzzle->transform().up())) {
        engine::GameObject* go = bulletPool->Get();
        if (!go) continue;
        go->transform().SetPosition(muzzle->transform().position());
        if (IBullet* bullet = go->GetComponent<IBullet>()) {
            bullet->SetUp(&gameObject(), owner());
            bullet->Shoot(direction);
        }
    }
    weapon_feedback::PlaySound("ShotGun", 0.9f, 1.1f);
}

void ShotGun::ReleaseBullet(engine::GameObject* bullet) {
    if (bulletPool) bulletPool->Release(bullet);
}

void ShotGun::Update() {
    MeleeWeapon::Update();
    if (!bulletLoaded) {
        loadBulletTimer += engine::Time::deltaTime();
        if (loadBulletTimer > loadBulletTime) {
            loadBulletTimer = 0;
            bulletLoaded = true;
        }
    }
    // This runs after the base Update and overrides its setting, so the indicator shows the loaded
    // state rather than the special charge.
    ShowIndicator(bulletLoaded);
}

} // namespace game
