/*
 * Dresses a fighter by tinting its body meshes and replacing the model in its hair container.
 * SetUp takes the look from the skin catalog and Wear takes it from the caller; both end in the
 * same two apply steps. Colour and hair are independent, so one can change while the other keeps
 * its authored state.
 */
#include "game/fighter/skin_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"
#include "game/combat/combatable_character.h"
#include "game/progress/catalogs.h"

namespace game {

void SkinController::SetUp(PlayerId playerId) {
    engine::Log::Info(name() + " SetUp(" + ToString(playerId) + ")");

    SkinManager* skins = SkinManager::Instance();
    if (!skins) return; // no catalog: the authored look stays
    if (const std::optional<engine::Color> color = skins->GetWornSkinColor(playerId)) ApplySkinColor(*color);
    HairStyleDefinitionPtr hair = skins->GetSelectedHairDefinitionByPlayerId(playerId);
    // No definition differs from a definition with an empty prefab: the first keeps the current
    // hair, the second goes on to remove it.
    if (!hair) return; // the authored hair stays
    ApplyHairStyle(hair->prefab);
}

void SkinController::Wear(const engine::Color& skinColor, const std::string& hairTemplate) {
    ApplySkinColor(skinColor);
    ApplyHairStyle(hairTemplate);
}

// Gives nullptr for an empty handle as well as for an object without a mesh renderer; the
// colouring loop skips both.
engine::MeshRenderer* SkinController::RendererOf(const engine::Handle<engine::GameObject>& go) {
    engine::GameObject* g = go.get();
    return g ? g->GetComponent<engine::MeshRenderer>() : nullptr;
}

void SkinController::ApplySkinColor(const engine::Color& color) {
    // Recorded before any mesh is touched, so skinColor() reports the requested colour even if
    // some renderers are missing.
    skinColor_ = color;
    hasSkinColor_ = true;
    // Each mesh renderer colours its own material instance, so fighters never share a colour.
    for (engine::MeshRenderer* renderer :
         {hipGO_Renderer(), bellyGO_Renderer(), chestGO_Renderer(), neckGO_Renderer(), headGO_Renderer(),
          rightArmGO_Renderer(), rightForceArmGO_Renderer(), rightHandGO_Renderer(), leftArmGO_Renderer(),
          leftForceArmGO_Renderer(), leftHandGO_Renderer(), rightThigh_Renderer(), rightShin_Renderer(),
          leftThigh_Renderer(), leftShin_Renderer(), rightFoot_Renderer(), leftFoot_Renderer()})
        if (renderer) renderer->SetColor(color);
}

void SkinController::ApplyHairStyle(const std::string& hairTemplate) {
    // The old hair goes before the new template is tried, so an empty or unknown name leaves the
    // container without hair.
    engine::GameObject* container = hairContainerGO.get();
    if (container) {
        // A copy of the child list, so the loop does not walk a list that Destroy might change.
        const std::vector<engine::Transform*> children = container->transform().children();
        for (engine::Transform* child : children) scene().Destroy(&child->gameObject());
    }

    engine::GameObject* hairGO = nullptr;
    // An unknown template name is logged by Instantiate and counts as no template.
    if (!hairTemplate.empty()) hairGO = scene().Instantiate(hairTemplate);
    if (!hairGO) {
        engine::Log::Info(name() + "SetUp () =>  NO HAIR...");
        return;
    }
    engine::Log::Info(name() + "SetUp () =>   GameObject hairGO = " + hairGO->name());
    if (container) {
        hairGO->transform().SetParent(&container->transform(), true);
        // The local pose is reset after parenting because only then is it measured from the
        // container.
        hairGO->transform().SetLocalPosition(engine::Vec3(0));
        hairGO->transform().SetLocalRotation(engine::Identity());
    }
}

} // namespace game
