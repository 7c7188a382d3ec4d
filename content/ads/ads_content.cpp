#include "content/ads/ads_content.h"

#include <algorithm>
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
#include "game/base/item_definitions.h"
#include "game/combat/combatable_character.h"
#include "game/fighter/movement_controller.h"
#include "game/fighter/skin_controller.h"
#include "game/gameflow/game_manager.h"
#include "game/progress/catalogs.h"
#include "game/progress/game_data.h"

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

// A part of a built-in item's model, in the weapon holder's frame (metres).
struct PropPart {
    MeshPtr mesh;
    Vec3 position;
    Vec3 scale;
    Color color;
};

// One of the game's own items as the promotion shows it: its name, its price, and how the
// fighter model is given it.
struct PromotedItem {
    std::string name;
    int price = 0;
    std::string currency = "coins";
    std::function<void(Scene&, GameObject& fighter)> giveTo;
};

const Color kWood{0.45f, 0.28f, 0.14f};
const Color kSteel{0.72f, 0.75f, 0.80f};

Transform* Find(GameObject& fighter, const char* name) { return fighter.transform().FindDeep(name); }

// Puts a template at the origin of a holder on the fighter (the weapon holder, the hair container).
void Attach(Scene& scene, GameObject& fighter, const char* holderName, const std::string& templateName) {
    Transform* holder = Find(fighter, holderName);
    if (!holder) return;
    if (GameObject* item = scene.Instantiate(templateName, Vec3(0), Identity(), holder)) {
        item->transform().SetLocalPosition(Vec3(0));
        item->transform().SetLocalRotation(Identity());
    }
}

std::function<void(Scene&, GameObject&)> Prop(std::vector<PropPart> parts) {
    return [parts = std::move(parts)](Scene& scene, GameObject& fighter) {
        Transform* holder = Find(fighter, "WeaponHolder");
        if (!holder) return;
        for (const PropPart& part : parts) {
            GameObject* piece = scene.CreateGameObject("PromotedItem", holder);
            piece->transform().SetLocalPosition(part.position);
            piece->transform().SetLocalScale(part.scale);
            piece->AddComponent<MeshRenderer>(part.mesh, part.color);
        }
    };
}

// Shown when the scene has no catalogs (tests, tools).
std::vector<PromotedItem> BuiltInItems() {
    return {
        {"Growing Hammer", 300, "coins",
         Prop({{Primitives::UnitCylinder(), {0, 0, -0.35f}, {0.05f, 0.05f, 0.9f}, kWood},
               {Primitives::UnitBox(), {0, 0, -0.8f}, {0.22f, 0.22f, 0.38f}, kSteel}})},
        {"Battle Axe", 350, "coins",
         Prop({{Primitives::UnitCylinder(), {0, 0, -0.4f}, {0.045f, 0.045f, 1.0f}, kWood},
               {Primitives::UnitBox(), {0.14f, 0, -0.8f}, {0.26f, 0.04f, 0.3f}, kSteel}})},
    };
}

// Every price is paid in coins, whatever the item's price type (the buy button takes coins only).
std::string Currency(game::PriceType) { return "coins"; }

bool Owned(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The catalogs' weapons and hair styles that have a price and a model, those the player does not
// own yet first.
std::vector<PromotedItem> CatalogItems() {
    std::vector<PromotedItem> notOwned, owned;
    const game::GameManager* gm = game::GameManager::Instance();
    const game::GameData* record = gm ? gm->gameData() : nullptr;
    if (const game::WeaponManager* weapons = game::WeaponManager::Instance()) {
        for (const game::WeaponDefinitionPtr& w : weapons->weaponDefinitions()) {
            if (!w || w->price <= 0 || !game::HasTemplate(w->weaponPreviewPrefab)) continue;
            PromotedItem item{
                w->itemName, w->price, Currency(w->priceType),
                [t = w->weaponPreviewPrefab](Scene& s, GameObject& f) { Attach(s, f, "WeaponHolder", t); }};
            (record && Owned(record->unlockedWeaponIds, w->ID) ? owned : notOwned).push_back(std::move(item));
        }
    }
    if (const game::SkinManager* skins = game::SkinManager::Instance()) {
        for (const game::HairStyleDefinitionPtr& h : skins->hairStyleDefinitions()) {
            if (!h || h->price <= 0 || !game::HasTemplate(h->prefab)) continue;
            PromotedItem item{h->itemName, h->price, Currency(h->priceType), [t = h->prefab](Scene& s, GameObject& f) {
                                  if (Transform* container = Find(f, "HairContainer"))
                                      for (Transform* child : container->children())
                                          child->gameObject().SetActive(false);
                                  Attach(s, f, "HairContainer", t);
                              }};
            (record && Owned(record->unlockedHairIds, h->ID) ? owned : notOwned).push_back(std::move(item));
        }
    }
    return notOwned.empty() ? owned : notOwned;
}

// The fighter model: the fighter template held still in its rest pose, its controls switched off.
GameObject* AddModel(Scene& scene, GameObject& root, const PromotedItem& item) {
    GameObject* fighter = scene.Instantiate(kFighterTemplate, Vec3(0), Euler(0, 50, 0), &root.transform());
    if (!fighter) return nullptr;
    fighter->AddComponent<Turntable>();
    for (Rigidbody* body : fighter->GetComponentsInChildren<Rigidbody>(true)) body->SetIsKinematic(true);
    if (auto* movement = fighter->GetComponent<game::MovementController>()) movement->SetEnabled(false);
    if (Transform* bar = Find(*fighter, "HealthBar")) bar->gameObject().SetActive(false);
    // Player 1's own skin and hair, so the player sees the item on their fighter.
    if (auto* skin = fighter->GetComponent<game::SkinController>()) skin->SetUp(game::PlayerId::PLAYER_1);
    if (item.giveTo) item.giveTo(scene, *fighter);
    return fighter;
}

GameObject* BuildPromotion(Scene& scene) {
    static size_t next = 0; // cycles through the items, leaving the game's random numbers alone
    std::vector<PromotedItem> items = CatalogItems();
    if (items.empty()) items = BuiltInItems();
    const PromotedItem& item = items[next++ % items.size()];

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
