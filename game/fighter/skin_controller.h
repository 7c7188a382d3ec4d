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
class MeshRenderer;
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
    // Dresses the fighter in this colour and hair model (empty: no hair) instead of what the
    // catalog holds for its player, e.g. the look the other player of an online duel chose.
    void Wear(const engine::Color& skinColor, const std::string& hairTemplate);

    // The colour last given to the body meshes.
    bool hasSkinColor() const { return hasSkinColor_; }
    const engine::Color& skinColor() const { return skinColor_; }

private:
    // The seventeen body meshes, in colouring order: hip, belly, chest, neck, head, right arm,
    // forearm, hand, left arm, forearm, hand, right thigh, shin, left thigh, shin, right foot, left foot.
    void ApplySkinColor(const engine::Color& color);
    static engine::MeshRenderer* RendererOf(const engine::Handle<engine::GameObject>& go);
    engine::MeshRenderer* hipGO_Renderer() const { return RendererOf(hipGO); }
    engine::MeshRenderer* bellyGO_Renderer() const { return RendererOf(bellyGO); }
    engine::MeshRenderer* chestGO_Renderer() const { return RendererOf(chestGO); }
    engine::MeshRenderer* neckGO_Renderer() const { return RendererOf(neckGO); }
    engine::MeshRenderer* headGO_Renderer() const { return RendererOf(headGO); }
    engine::MeshRenderer* rightArmGO_Renderer() const { return RendererOf(rightArmGO); }
    engine::MeshRenderer* rightForceArmGO_Renderer() const { return RendererOf(rightForceArmGO); }
    engine::MeshRenderer* rightHandGO_Renderer() const { return RendererOf(rightHandGO); }
    engine::MeshRenderer* leftArmGO_Renderer() const { return RendererOf(leftArmGO); }
    engine::MeshRenderer* leftForceArmGO_Renderer() const { return RendererOf(leftForceArmGO); }
    engine::MeshRenderer* leftHandGO_Renderer() const { return RendererOf(leftHandGO); }
    engine::MeshRenderer* rightThigh_Renderer() const { return RendererOf(rightThighGO); }
    engine::MeshRenderer* rightShin_Renderer() const { return RendererOf(rightShinGO); }
    engine::MeshRenderer* rightFoot_Renderer() const { return RendererOf(rightFootGO); }
    engine::MeshRenderer* leftThigh_Renderer() const { return RendererOf(leftThighGO); }
    engine::MeshRenderer* leftShin_Renderer() const { return RendererOf(leftShinGO); }
    engine::MeshRenderer* leftFoot_Renderer() const { return RendererOf(leftFootGO); }
    void ApplyHairStyle(const std::string& hairTemplate);

    bool hasSkinColor_ = false;
    engine::Color skinColor_;
};

} // namespace game
