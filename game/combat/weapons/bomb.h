#pragma once
// A bomb held like a club (its colliders are triggers). Its special attack throws it; the fuse
// burns for `delayExplode`, the blast hurts and pushes every enemy body part within
// `explosionRadius` (each part counts), the bomb vanishes and reappears in the hand `reloadTime`
// after the blast. Key T throws it too where there is a keyboard.
#include <cstdint>
#include <string>
#include <vector>

#include "game/combat/weapons/melee_weapon.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class Bomb : public MeleeWeapon {
public:
    static constexpr float kExplosionEffectSeconds = 3;
    static constexpr float kThrowSpin = 30;  // torque about world z while flying (N·m)

    std::int32_t explodeDamage = 20;  // per enemy body part caught
    float throwForce = 10;            // impulse of the throw (N·s)
    float delayExplode = 1;           // seconds of fuse from the throw
    float explosionTimer = 0;
    float explosionRadius = 3;        // units around the model
    float explosionForce = 100;       // impulse per body part (N·s)
    float reloadTime = 3;             // seconds from the blast to the return
    std::string explodeVFX;           // template of the explosion effect
    engine::Handle<engine::GameObject> flameVFX;  // burning fuse, shown while flying
    bool isThrown = false;
    bool isExploded = false;
    float reloadTimer = 0;
    std::vector<engine::Handle<engine::MeshRenderer>> meshRenderers;
    std::vector<engine::Handle<engine::Collider>> childColliders;

    // Also keeps the bomb, solid once thrown, from shoving its own thrower.
    void SetUp(int id, Player* player) override;
    void SpecialAttack() override;
    void Throw(const engine::Vec3& direction);
    void Explode();
    void ReLoad();

protected:
    void Start() override;
    void Update() override;
    virtual void OnExplodeToEnemyBodyPart(BodyPart* bodyPart);

private:
    void SpawnExplosionEffect(const engine::Vec3& position);
    void SetCollidersTrigger(bool trigger);
    void SetRenderersEnabled(bool enabled);
    void ShowFuse(bool shown);
};

} // namespace game
