#include "content/ads/ads_content.h"

#include <functional>
#include <string>
#include <vector>

#include "content/fighter/fighter_template.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/ads/ad_promotion.h"
#include "game/ads/ads_manager.h"
#include "game/ads/local_ads_service.h"
#include "game/fighter/movement_controller.h"

namespace content {

using namespace engine;

namespace {

// Turns the promotion's fighter slowly so the item is seen from every side; real time, so it
// turns while the game is paused too.
class Turntable : public Component {
public:
    float degreesPerSecond = 30;
    void Update() override {
        yaw_ += degreesPerSecond * scene().time().unscaledDeltaTime;
        transform().SetLocalRotation(Euler(0, yaw_, 0));
    }
    float yaw_ = 50; // starts three-quarters towards the camera
};

// A part of an item's model, in the weapon holder's frame (metres).
struct PropPart {
    MeshPtr mesh;
    Vec3 position;
    Vec3 scale;
    Color color;
};

struct PromotedItem {
    std::string name;
    int price;
    std::string currency;
    std::function<std::vector<PropPart>()> model;
};

const Color kWood{0.45f, 0.28f, 0.14f};
const Color kSteel{0.72f, 0.75f, 0.80f};

// The game's own items the promotion cycles through.
const std::vector<PromotedItem>& PromotedItems() {
    static const std::vector<PromotedItem> items = {
        {"Growing Hammer", 300, "coins",
         [] {
             return std::vector<PropPart>{{Primitives::UnitCylinder(), {0, 0, -0.35f}, {0.05f, 0.05f, 0.9f}, kWood},
                                          {Primitives::UnitBox(), {0, 0, -0.8f}, {0.22f, 0.22f, 0.38f}, kSteel}};
         }},
        {"Battle Axe", 350, "coins",
         [] {
             return std::vector<PropPart>{{Primitives::UnitCylinder(), {0, 0, -0.4f}, {0.045f, 0.045f, 1.0f}, kWood},
                                          {Primitives::UnitBox(), {0.14f, 0, -0.8f}, {0.26f, 0.04f, 0.3f}, kSteel}};
         }},
        {"Torch", 2, "gems",
         [] {
             return std::vector<PropPart>{{Primitives::UnitCylinder(), {0, 0, -0.3f}, {0.05f, 0.05f, 0.7f}, kWood},
                                          {Primitives::UnitSphere(), {0, 0, -0.7f}, {0.16f, 0.16f, 0.22f},
                                           Color(1.0f, 0.55f, 0.1f)}};
         }},
    };
    return items;
}

// The fighter model: the fighter template held still in its rest pose, its controls switched off.
GameObject* AddModel(Scene& scene, GameObject& root, const PromotedItem& item) {
    GameObject* fighter = scene.Instantiate(kFighterTemplate, Vec3(0), Euler(0, 50, 0), &root.transform());
    if (!fighter) return nullptr;
    fighter->AddComponent<Turntable>();
    for (Rigidbody* body : fighter->GetComponentsInChildren<Rigidbody>(true)) body->SetIsKinematic(true);
    if (auto* movement = fighter->GetComponent<game::MovementController>()) movement->SetEnabled(false);
    if (Transform* bar = fighter->transform().FindDeep("HealthBar")) bar->gameObject().SetActive(false);
    Transform* holder = fighter->transform().FindDeep("WeaponHolder");
    if (!holder) return fighter;
    for (const PropPart& part : item.model()) {
        GameObject* piece = scene.CreateGameObject(item.name, holder);
        piece->transform().SetLocalPosition(part.position);
        piece->transform().SetLocalScale(part.scale);
        piece->AddComponent<MeshRenderer>(part.mesh, part.color);
    }
    return fighter;
}

GameObject* BuildPromotion(Scene& scene) {
    static size_t next = 0; // cycles through the items, leaving the game's random numbers alone
    const PromotedItem& item = PromotedItems()[next++ % PromotedItems().size()];

    GameObject* root = scene.CreateGameObject(kAdPromotionTemplate);
    auto* promo = root->AddComponent<game::AdPromotion>();
    promo->itemName = item.name;
    promo->price = item.price;
    promo->currency = item.currency;

    GameObject* floor = scene.CreateGameObject("Floor", &root->transform());
    floor->AddComponent<MeshRenderer>(Primitives::Cylinder(1.6f, 0.1f), Color(0.95f, 0.75f, 0.25f));
    floor->transform().SetLocalPosition(Vec3(0, -0.05f, 0));
    AddModel(scene, *root, item);

    GameObject* cameraObject = scene.CreateGameObject("PromotionCamera", &root->transform());
    cameraObject->transform().SetLocalPosition(Vec3(0, 0.9f, -8.5f));
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->depth = 100; // over every game camera while the promotion shows
    camera->fieldOfView = 30;
    camera->clearFlags = Camera::Clear::SolidColor;
    camera->backgroundColor = Color(0.45f, 0.62f, 0.92f);
    return root;
}

GameObject* BuildAdsManager(Scene& scene) {
    GameObject* root = scene.CreateGameObject(kAdsManagerTemplate);
    auto* service = root->AddComponent<game::LocalAdsService>();
    service->promotionTemplate = kAdPromotionTemplate;
    service->promotionPosition = Vec3(0, 500, 2000); // far from every map
    root->AddComponent<game::AdsManager>();
    return root;
}

} // namespace

void RegisterAdsContent() {
    Templates::Register(kAdPromotionTemplate, BuildPromotion);
    Templates::Register(kAdsManagerTemplate, BuildAdsManager);
}

} // namespace content
