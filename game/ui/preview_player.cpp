#include "game/ui/preview_player.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_label.h"
#include "game/ui/item_icons.h"

namespace game {

namespace {
// Destroys the holder's children and parents `item` (if any) at its origin.
void Replace(engine::GameObject* holder, engine::GameObject* item) {
    if (!holder) {
        // Without a holder the item has nowhere to go, so it is destroyed instead of being left
        // loose in the scene.
        if (item) item->scene().Destroy(item);
        return;
    }
    engine::Transform& h = holder->transform();
    // A copy, because SetParent(nullptr) takes children out of the holder while the loop runs.
    const std::vector<engine::Transform*> old = h.children();
    for (engine::Transform* child : old) {
        child->SetParent(nullptr, false); // gone from the holder at once, deleted at the frame's end
        holder->scene().Destroy(&child->gameObject());
    }
    // A null item leaves the holder empty, which is how ChangeHairStyle(nullptr) removes the hair.
    if (!item) return;
    item->transform().SetParent(&h, false);
    item->transform().SetLocalPosition(engine::Vec3(0));
    item->transform().SetLocalRotation(engine::Identity());
}
} // namespace

void PreviewPlayer::ChangeName(const std::string& name) {
    if (engine::TextLabel* label = nameLabel.get()) label->text = name;
}

void PreviewPlayer::AssignWeapon(engine::GameObject* previewWeapon) {
    Replace(weaponHolder.get(), previewWeapon);
    if (previewWeapon && previewWeapon->transform().parent()) ShowShapeOf(*previewWeapon);
}

void PreviewPlayer::ShowShapeOf(engine::GameObject& weapon) {
    // The stage's axes: the mannequins stand in front of the camera, which looks along +z.
    const engine::Transform* stage = transform().parent();
    const engine::Quat view = stage ? stage->rotation() : engine::Identity();
    const engine::Vec3 up = view * engine::Vec3(0, 1, 0), right = view * engine::Vec3(1, 0, 0);
    const engine::Vec3 forward = view * engine::Vec3(0, 0, 1);
    // Raised and leaning out from the body, the flat side to the camera.
    const float outward = glm::dot(weapon.transform().position() - transform().position(), right) >= 0 ? 1.0f : -1.0f;
    const engine::Vec3 along = glm::normalize(up + kWeaponLean * outward * right);
    const ItemIcons::ModelAxes axes = ItemIcons::AxesOf(weapon);
    const engine::Quat wanted =
        engine::LookRotation(forward, along) * glm::inverse(engine::LookRotation(axes.thinnest, axes.longest));
    weapon.transform().SetRotation(wanted);
}

void PreviewPlayer::ChangeHairStyle(engine::GameObject* hair) { Replace(hairHolder.get(), hair); }

void PreviewPlayer::ChangeSkinColor(const engine::Color& color) {
    for (const auto& segment : segments)
        if (engine::MeshRenderer* r = segment.get()) r->SetColor(color);
}

} // namespace game
