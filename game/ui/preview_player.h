#pragma once
// The static mannequin of the customization screen: shows one fighter's weapon, hair style, skin
// colour and name. Its 17 segment renderers take the skin colour.
#include <array>
#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class MeshRenderer;
class TextLabel;
}

namespace game {

class PreviewPlayer : public engine::Component {
public:
    engine::Handle<engine::TextLabel> nameLabel;
    engine::Handle<engine::GameObject> weaponHolder, hairHolder;
    // hip, belly, chest, neck, head, rightArm, rightForceArm, rightHand, leftArm, leftForceArm,
    // leftHand, rightThigh, rightShin, rightFoot, leftThigh, leftShin, leftFoot.
    std::array<engine::Handle<engine::MeshRenderer>, 17> segments;

    void ChangeName(const std::string& name);
    // How far a shown weapon leans out from the body: sideways per unit up.
    static constexpr float kWeaponLean = 0.6f;

    // Replaces whatever the holder held with `previewWeapon` (never none), placed at its origin and
    // turned so its shape shows: its long axis raised and leaning out, its flat side to the camera.
    void AssignWeapon(engine::GameObject* previewWeapon);
    // Replaces the hair; none leaves the head bare.
    void ChangeHairStyle(engine::GameObject* hair);
    void ChangeSkinColor(const engine::Color& color);

private:
    void ShowShapeOf(engine::GameObject& weapon);
};

} // namespace game
