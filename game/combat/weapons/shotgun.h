#pragma once
// A shotgun: its special attack fires a square fan of pooled pellets (4 by default) from the
// muzzle whenever loaded, ignoring the melee charge; it reloads in `loadBulletTime`, and the
// indicator shows exactly while it is loaded.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/combat/weapons/melee_weapon.h"
#include "game/combat/weapons/projectile_pool.h"

namespace game {

// What the shotgun asks of its pellets.
class IBullet {
public:
    virtual ~IBullet() = default;
    virtual void SetUp(engine::GameObject* parent, Player* player) = 0;
    virtual void Shoot(const engine::Vec3& direction) = 0;
};

class ShotGun : public MeleeWeapon {
public:
    std::string bulletPrefab;                       // template of the pellet
    engine::Handle<engine::GameObject> bulletPoint; // muzzle; its up direction is the aim
    float loadBulletTime = 1;  // seconds
    float loadBulletTimer = 0;
    bool bulletLoaded = false; // loaded at start
    std::int32_t numberBulletPerShoot = 4;  // used as a square: 4 → 2 × 2
    float angleStep = 0.05f;

    void SpecialAttack() override {
        if (isActived()) Shoot(numberBulletPerShoot);
    }
    // Fires the fan when loaded and armed with a template and a muzzle.
    void Shoot(int numberBullet);
    // Called by a pellet that hit or timed out.
    void ReleaseBullet(engine::GameObject* bullet);
    const std::vector<engine::Handle<engine::GameObject>>& outOfPoolList() const;
    int idleBulletCount() const { return bulletPool ? bulletPool->CountInactive() : 0; }

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    std::unique_ptr<ProjectilePool> bulletPool;
};

} // namespace game
