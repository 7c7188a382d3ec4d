#pragma once
// The replay viewer: a scene of its own ("replay-viewer") whose ReplayViewer plays a recorded
// match in a stage — a fresh game scene fed from the replay, as `--headless --replay` plays it —
// and shows it as its drawn world under a bar of controls: pause, 0.5× / 1× / 2×, KO (the last
// seconds again at half speed, the knock-out's own slow motion inside them), a scrub bar and
// close.
//
// The viewer's speed is how many of the stage's frames it plays in one of its own, never the
// stage's time scale: every frame of the stage is a whole game frame, so the match plays exactly
// as recorded at any speed. Scrubbing forward plays the frames in between at once, undrawn;
// scrubbing back builds the stage again and plays it from the start to there.
//
// While the stage lives the user data folder is a folder of its own, so what the stage's game
// saves (the record, the settings, the coins the end pays) never reaches the player's.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/replay/replay_file.h"

namespace engine {
class Scene;
class Slider;
class Text;
}

namespace content {

class MatchReplay;

inline constexpr const char* kReplayViewerScene = "replay-viewer";
// Frames before the end the KO button starts from (the knock-out, its banner and the reward
// take about 5 s of them).
inline constexpr std::uint32_t kKnockOutLeadFrames = 7 * 60;

class ReplayViewer : public engine::Component {
public:
    // Called by CLOSE (and Escape); unset, the program quits.
    std::function<void()> onClose;

    // Starts playing `replay` from its first frame.
    void Open(game::Replay replay);
    bool isOpen() const { return stage_ != nullptr; }

    std::uint32_t frame() const;
    std::uint32_t frameCount() const { return replay_.frameCount; }
    float speed() const { return speed_; }
    bool paused() const { return paused_; }
    void SetSpeed(float speed) { speed_ = speed; }
    void SetPaused(bool paused) { paused_ = paused; }
    // Plays to `frame` (clamped to the replay); back means from the start again.
    void SeekTo(std::uint32_t frame);
    void ShowKnockOut();
    // The stage's recorder: whether the playback still agrees with the recording.
    const MatchReplay* playback() const;
    engine::Scene* stage() const { return stage_.get(); }

    // The controls (authored by the scene's template).
    engine::Handle<engine::Slider> scrubBar;
    engine::Handle<engine::Text> timeText;

    void Update() override;
    void OnDestroy() override;

private:
    void BuildStage();
    void DeleteStage();
    void PlayFrames(std::uint32_t n);
    template <class F>
    void OnStage(F&& work);

    game::Replay replay_;
    std::unique_ptr<engine::Scene> stage_;
    engine::Handle<MatchReplay> recorder_;
    float speed_ = 1;
    float owed_ = 0; // stage frames due but not yet played (half speed plays one every other frame)
    bool paused_ = false;
    std::string playerDataDir_, stageDataDir_;
};

// Registers the "replay-viewer" scene template (its root carries the ReplayViewer).
void RegisterReplayViewer();
// In a freshly built viewer scene: the viewer.
ReplayViewer* ViewerOf(engine::Scene& scene);

} // namespace content
