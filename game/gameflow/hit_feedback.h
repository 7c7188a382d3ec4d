#pragma once
// What makes a blow read: when a fighter or zombie loses health, the struck part flashes, the
// damage pops up over the fighter as a number, the front camera jolts by the blow's weight, a
// heavy blow stops time for a few frames (a hit-stop) and lands with a thump.
//
// It only watches: it subscribes to the health notifications of the match's fighters and zombies
// (the game manager's lists) and to the effect manager's spawns (the blood of a wound marks the
// struck part), and changes nothing of the fight. The hit-stop is a Time::Hold: game time stands
// still for a few frames, then goes on; where nothing is drawn (the null renderer of headless
// matches) there is none. Sound pitches and everything else random here come from its own
// generator, never from the game's.
//
// Several hits on one fighter within a frame (an explosion catching many parts) count as one blow
// of their sum. Lives beside the effect manager, whose spawns it hears.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace game {

class EffectPool;
class Player;
class VfxManager;

class HitFeedback : public engine::Component {
public:
    // Authored templates (empty: that part of the feedback is left out).
    std::string damageNumberPrefab;  // a DamageNumber
    std::string hitFlashPrefab;      // the flash over the struck part

    std::int32_t hitStopMinDamage = 10;                  // a blow of at least this stops time and thumps
    std::int32_t heavyDamage = 30;                       // at this the shake, hit-stop and number are at their full
    float hitStopSeconds = 0.05f;                        // real s of hit-stop at hitStopMinDamage ...
    float heavyHitStopSeconds = 0.1f;                    // ... growing to this at heavyDamage
    float leastShake = 0.25f;                            // shake strength (0..1) of the lightest blow
    float headAboveChest = 0.5f;                         // world units from the chest's centre up to the head
    float numberAside = 0.75f;                           // world units from the head's middle out to the number
    float heavyNumberScale = 1.5f;                       // size of a heavy blow's number relative to a light one's
    engine::Color numberColor{1.0f, 0.93f, 0.35f};       // a light blow
    engine::Color heavyNumberColor{1.0f, 0.32f, 0.12f};  // a heavy one
    std::string hitSound = "HitImpact";                  // played on blows that stop time (empty: none)
    float hitSoundVolume = 1.2f;
    // How far from its part a spawned blood splash may be and still mark it as the one struck.
    float woundReach = 0.6f;

    // Blows seen so far (one per fighter per frame), for tests and the curious.
    int blowsShown() const { return blowsShown_; }
    std::int32_t lastBlowDamage() const { return lastBlowDamage_; }
    engine::Vec3 lastBlowPoint() const { return lastBlowPoint_; }

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    struct Watched {
        engine::Handle<Player> fighter;
        std::int32_t health = 0;
        engine::EventToken token = 0;
        std::int32_t pending = 0;  // damage taken this frame, not yet shown
    };

    void Watch(Player& fighter);
    void OnHealthChanged(const engine::Handle<Player>& fighter);
    void OnEffectSpawned(const std::string& name, const engine::Vec3& position);
    void ShowBlow(Player& fighter, std::int32_t damage);
    engine::Vec3 StruckPoint(Player& fighter) const;
    float NextRandom();  // 0..1

    std::vector<Watched> watched_;
    std::vector<engine::Vec3> wounds_;  // blood spawned this frame
    engine::Handle<VfxManager> vfx_;
    engine::EventToken vfxToken_ = 0;
    std::unique_ptr<EffectPool> numbers_;
    std::unique_ptr<EffectPool> flashes_;
    std::uint32_t random_ = 0x2545f491u;
    int blowsShown_ = 0;
    std::int32_t lastBlowDamage_ = 0;
    engine::Vec3 lastBlowPoint_{0};
};

}  // namespace game
