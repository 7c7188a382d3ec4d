#pragma once
// Behind the main menu (and the dialogs over it): an arena with two computer fighters sparring.
// The duel is a scene of its own (its own objects, physics world and time), run by this component
// one frame per game frame and drawn in place of the game scene's world while it shows, under the
// menu's canvas. Built when the main menu appears outside a match, deleted whole when the menu
// goes or a match starts.
//
// So it leaves a match exactly as it would have been: nothing of it is in the game scene's
// physics world, its fighters fight each other only (the match's enemy list stays the match's),
// their blows move neither the match's camera rig, nor its time, nor its effect pools, nothing of
// theirs reaches the progress record, and its random draws come from a sequence of its own (the
// game's is swapped out while the duel builds and runs, and put back unchanged).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/math.h"
#include "engine/render/material.h"

namespace engine {
class Camera;
class GameObject;
class Scene;
} // namespace engine

namespace game {
class GameManager;
class Player;
} // namespace game

namespace content {

inline constexpr const char* kMenuBackdropTemplate = "MenuBackdrop";

class MenuBackdrop : public engine::Component {
public:
    // Authored by the template.
    std::string mapTemplate;
    std::string fighterTemplate;
    std::uint32_t seed = 1;          // of the duel's own random sequence (one more each showing)
    std::string weaponTemplates[2];  // "Weapon.*" templates of the two fighters
    float seatHalfGap = 3;           // the fighters start this far either side of the centre
    engine::Vec3 cameraOffset{0, 1.9f, -10};  // from the fighters' centre on the ground
    float cameraPitch = 5;           // degrees down
    float cameraFieldOfView = 45;
    float cameraDepth = 1;           // above the match's cameras
    // Where the fighters' centre sits across the screen: -1 the left edge, 0 the middle (under the
    // menu's buttons), 1 the right edge.
    float framedAcross = -0.6f;
    float followSmoothTime = 1.0f;   // s: the camera drifts after the fight
    float restartSeconds = 3;        // s after a knock-out: a fresh bout

    bool isShown() const { return static_cast<bool>(_stage); }
    // The duel's scene while shown, else none.
    engine::Scene* stage() const { return _stage.get(); }
    game::Player* fighter(int index) const { return _fighters[index].get(); }
    engine::Camera* camera() const { return _camera.get(); }

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~MenuBackdrop() override;

private:
    bool Wanted() const;
    // Runs `work` in the duel's scene with the duel's random sequence.
    template <class F>
    void OnStage(F&& work);
    void Show();
    void Hide();
    void StartBout();
    void EndBout();

    engine::Handle<game::GameManager> _manager;
    std::unique_ptr<engine::Scene> _stage;
    engine::Handle<engine::GameObject> _boutRoot;  // the two fighters
    engine::Handle<game::Player> _fighters[2];
    engine::Handle<engine::Camera> _camera;
    std::string _stageRandom;                      // the duel's sequence between its frames
    std::optional<engine::SkyMaterial> _skyBefore, _skyShown;
    float _knockedOutFor = 0;
    float _centreX = 0, _centreVelocity = 0;
};

void RegisterMenuBackdrop();

} // namespace content
