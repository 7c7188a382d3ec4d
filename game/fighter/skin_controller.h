#pragma once
// The fighter's look: the skin colour of its seventeen body meshes and the hair style on its head,
// both taken from the skin catalog by player id. Each fighter colours its own material copies, so
// colouring one fighter never recolours another. Without a selection the authored look stays.
#include <cstdint>
#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

namespace game {

enum class PlayerId : std::int32_t;

class SkinController : public engine::Component {
public:
    // Carried by the template; nothing reads them.
    std::string materialTeam_1, materialTeam_2;

    engine::Handle<engine::GameObject> hipGO, bellyGO, chestGO, neckGO, headGO;
    engine::Handle<engine::GameObject> rightArmGO, rightForceArmGO, rightHandGO, leftArmGO, leftForceArmGO, leftHandGO;
    engine::Handle<engine::GameObject> rightThighGO, rightShinGO, rightFootGO, leftThighGO, leftShinGO, leftFootGO;
    // Parent of the hair model (on the head).
    engine::Handle<engine::GameObject> hairContainerGO;

    // Called by Player::SetUp.
    void SetUp(PlayerId playerId);

    // The colour last given to the body meshes (kept also while no renderer is attached).
    bool hasSkinColor() const { return m_HasSkinColor; }
    const engine::Color& skinColor() const { return m_SkinColor; }

private:
    // The seventeen body meshes, in colouring order: hip, belly, chest, neck, head, right arm,
    // forearm, hand, left arm, forearm, hand, right thigh, shin, left thigh, shin, right foot, left foot.
    void ApplySkinColor(const engine::Color& color);
    void ApplyHairStyle(const std::string& hairTemplate);

    bool m_HasSkinColor = false;
    engine::Color m_SkinColor;
};

} // namespace game
