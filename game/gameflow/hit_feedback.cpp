#include "game/gameflow/hit_feedback.h"

#include <algorithm>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/fighter/body_part.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/player.h"
#include "game/gameflow/game_manager.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/camera_controller.h"
#include "game/presentation/damage_number.h"
#include "game/presentation/effect_pool.h"
#include "game/presentation/vfx_manager.h"

namespace game {

namespace {

constexpr int kNumbersKept = 12;
constexpr int kFlashesKept = 8;
constexpr float kPitchLow = 0.85f, kPitchHigh = 1.15f;

// The rig of the match, or the scene's own in scenes without a game manager.
CameraController* CameraRig(const engine::Scene& scene) {
    if (GameManager* gm = GameManager::Instance())
        if (CameraController* rig = gm->cameraController.get()) return rig;
    return CameraController::Of(scene);
}

}  // namespace

void HitFeedback::Start() {
    numbers_ = std::make_unique<EffectPool>(*this, "damage number", damageNumberPrefab, kNumbersKept, true);
    flashes_ = std::make_unique<EffectPool>(*this, "hit flash", hitFlashPrefab, kFlashesKept, true);
    if (VfxManager* vfx = GetComponent<VfxManager>()) {
        vfx_ = vfx;
        vfxToken_ = vfx->effectSpawned.Add(
            [this](const std::string& name, const engine::Vec3& at) { OnEffectSpawned(name, at); });
    }
}

void HitFeedback::OnDestroy() {
    for (Watched& w : watched_)
        if (Player* p = w.fighter.get()) p->healthChanged.Remove(w.token);
    watched_.clear();
    if (VfxManager* vfx = vfx_.get()) vfx->effectSpawned.Remove(vfxToken_);
    numbers_.reset();
    flashes_.reset();
}

void HitFeedback::Update() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Fighters of the match and the zombies of its waves come and go; the dead leave the list
    // (their objects, and the events we were on, are gone with them).
    watched_.erase(std::remove_if(watched_.begin(), watched_.end(), [](const Watched& w) { return !w.fighter.get(); }),
                   watched_.end());
    const std::vector<engine::Handle<Player>>* lists[] = {&gm->players(), &gm->zombies};
    for (const auto* list : lists)
        for (const engine::Handle<Player>& h : *list)
            if (Player* p = h.get())
                if (std::none_of(watched_.begin(), watched_.end(),
                                 [p](const Watched& w) { return w.fighter.get() == p; }))
                    Watch(*p);
}

void HitFeedback::Watch(Player& fighter) {
    Watched w;
    w.fighter = engine::Handle<Player>(&fighter);
    w.health = fighter.health();
    const engine::Handle<Player> handle = w.fighter;
    w.token = fighter.healthChanged.Add([this, handle] { OnHealthChanged(handle); });
    watched_.push_back(w);
}

void HitFeedback::OnHealthChanged(const engine::Handle<Player>& fighter) {
    Player* p = fighter.get();
    if (!p) return;
    for (Watched& w : watched_) {
        if (w.fighter.get() != p) continue;
        const std::int32_t now = p->health();
        if (now < w.health) w.pending += w.health - now;
        w.health = now;
        return;
    }
}

void HitFeedback::OnEffectSpawned(const std::string& name, const engine::Vec3& position) {
    if (name == "VfxBlood") wounds_.push_back(position);
}

void HitFeedback::LateUpdate() {
    // The weapons spawn a wound's blood just after the damage, so both are in by now.
    for (Watched& w : watched_) {
        if (w.pending <= 0) continue;
        const std::int32_t damage = w.pending;
        w.pending = 0;
        if (Player* p = w.fighter.get()) ShowBlow(*p, damage);
    }
    wounds_.clear();
}

engine::Vec3 HitFeedback::StruckPoint(Player& fighter) const {
    MovementController* movement = fighter.movementController.get();
    BodyPart* chest = movement ? movement->chest() : nullptr;
    const engine::Vec3 fallback = chest ? chest->transform().position() : fighter.transform().position();
    if (!movement) return fallback;
    // The wound nearest to one of this fighter's parts, if one is close enough to be on it.
    float best = woundReach * woundReach;
    engine::Vec3 point = fallback;
    for (const engine::Vec3& wound : wounds_)
        for (const auto& part : movement->bodyParts)
            if (const BodyPart* b = part.get()) {
                const engine::Vec3 d = wound - b->transform().position();
                const float squared = glm::dot(d, d);
                if (squared <= best) {
                    best = squared;
                    point = wound;
                }
            }
    return point;
}

void HitFeedback::ShowBlow(Player& fighter, std::int32_t damage) {
    ++blowsShown_;
    lastBlowDamage_ = damage;
    const engine::Vec3 struck = StruckPoint(fighter);
    lastBlowPoint_ = struck;
    const float weight =
        heavyDamage > 0 ? engine::Clamp01(static_cast<float>(damage) / static_cast<float>(heavyDamage)) : 1.0f;
    const bool heavy = damage >= hitStopMinDamage;

    if (flashes_) flashes_->Spawn(struck);

    CameraController* rig = CameraRig(scene());
    if (numbers_) {
        MovementController* movement = fighter.movementController.get();
        const BodyPart* chest = movement ? movement->chest() : nullptr;
        const engine::Vec3 body = chest ? chest->transform().position() : struck;
        // Beside the head on the side away from the middle of the fight (clear of the other
        // fighter and of the health bars above), a little higher or lower each time so that
        // numbers in quick succession do not cover each other.
        const float middle = rig ? rig->centerPoint().x : body.x;
        const float side = body.x >= middle ? 1.0f : -1.0f;
        const float lift = (NextRandom() - 0.5f) * 0.3f;
        const engine::Vec3 at(body.x + side * numberAside, body.y + headAboveChest + lift, body.z);
        if (engine::GameObject* go = numbers_->Spawn(at).get())
            if (auto* number = go->GetComponent<DamageNumber>()) {
                engine::Color color = numberColor;
                color.r += (heavyNumberColor.r - numberColor.r) * weight;
                color.g += (heavyNumberColor.g - numberColor.g) * weight;
                color.b += (heavyNumberColor.b - numberColor.b) * weight;
                number->Show(damage, at, color, 1 + (heavyNumberScale - 1) * weight);
            }
    }

    if (rig) rig->ImpactShake(std::max(leastShake, weight));

    if (!heavy) return;
    // The hold is part of the match's time line, headless or drawn, so a match plays the same
    // frames wherever it runs (the window and headless runs both advance in whole 1/60 s frames,
    // and the hold counts them down).
    const float span = static_cast<float>(std::max(heavyDamage - hitStopMinDamage, 1));
    const float t = engine::Clamp01(static_cast<float>(damage - hitStopMinDamage) / span);
    engine::Time::Hold(hitStopSeconds + (heavyHitStopSeconds - hitStopSeconds) * t);
    if (!hitSound.empty())
        if (AudioManager* audio = AudioManager::Instance())
            audio->PlaySound(hitSound, kPitchLow + (kPitchHigh - kPitchLow) * NextRandom(),
                             hitSoundVolume * audio->sfxVolume());
}

float HitFeedback::NextRandom() {
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return static_cast<float>(random_ >> 8) / static_cast<float>(1u << 24);
}

}  // namespace game
