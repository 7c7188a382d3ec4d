#pragma once
// A crossbow: its special attack fires a square fan of pooled arrows (25 by default) whenever an
// arrow is loaded, ignoring the melee charge; it reloads in `loadArrowTime`. The string is a line
// through its two ends and the drawn-back middle while loaded.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/combat/weapons/melee_weapon.h"
#include "game/combat/weapons/projectile_pool.h"

namespace engine {
class LineRenderer;
}

namespace game {

class Arbalest : public MeleeWeapon {
public:
    float loadArrowTime = 1;    // seconds
    float loadArrowTimer = 0;
    bool arrowLoaded = false;   // loaded at start
    std::int32_t numberArrowPerShoot = 25;  // used as a square: 25 → 5 × 5
    float angleStep = 0.1f;     // spread between neighbouring arrows, in direction units
    engine::Handle<engine::GameObject> stringPoint1, stringPoint2, stringPoint3;
    engine::Handle<engine::GameObject> staticArrow;      // the arrow shown on the loaded weapon
    engine::Handle<engine::GameObject> arrowSpawnPoint;  // its up direction is the aim
    std::string arrowPrefab;                             // template of the arrow
    engine::Handle<engine::LineRenderer> lineRenderer;
    bool justHittedEnemy = false;  // authored; nothing reads it

    void SpecialAttack() override { Shoot(numberArrowPerShoot); }
    // Fires the fan when loaded (the count comes from numberArrowPerShoot).
    void Shoot(int arrowNumber);
    // Called by an arrow whose lifetime ended.
    void ReleaseArrow(engine::GameObject* arrow);
    // The arrows currently out of the pool (each once), and the pool's idle count.
    const std::vector<engine::Handle<engine::GameObject>>& outOfPoolList() const;
    int idleArrowCount() const { return arrowPool ? arrowPool->CountInactive() : 0; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void UpdateString();

    std::unique_ptr<ProjectilePool> arrowPool;
};

// Draws the arbalest's string, loaded, on the weapon preview of the customization screen.
class ArbalestPreview : public engine::Component {
public:
    engine::Handle<engine::GameObject> stringPoint1, stringPoint2, stringPoint3;
    engine::Handle<engine::LineRenderer> lineRenderer;

protected:
    void Awake() override;
    void Update() override;
};

// Points the string through the three points (world positions).
void SetStringLine(engine::LineRenderer& line, const engine::GameObject* a, const engine::GameObject* middle,
                   const engine::GameObject* b);

} // namespace game
