#pragma once
// Records every match of the game scene into a replay, or plays one back.
//
// Recording: from the game manager's onMatchStarted on, the match's set-up (seed, mode, map,
// weapons, looks, drivers) and every human seat's stick input per frame are kept, with the state
// hash every kReplayCheckpointFrames frames; when the end screen has paid its reward (or the
// match is left, or the program quits) the hash after the last whole frame of the match ends the
// replay (a frame the match was left in is not one of its frames), which goes to the replays
// folder (ReplayFolder; not where the data folder may not be written).
//
// Playback (Play, before the match starts): the human seats read their frames from the replay,
// and every checkpoint is compared with the one recorded; the first that differs is kept.
// Nothing is recorded while playing.
//
// Frames count the component's LateUpdate calls from the one in the frame the match started in,
// so a live match and its playback count alike.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "game/replay/match_input.h"
#include "game/replay/replay_file.h"

namespace content {

class MatchReplay : public engine::Component, public game::IMatchInputSink, public game::IMatchInputSource {
public:
    // Where recordings are written; empty: kept in memory only (lastRecording).
    std::string folder;
    // The headless drivers that take computer seats over (written into the recording).
    std::array<game::ReplayDriver, game::kInputSeats> drivers{game::ReplayDriver::Computer,
                                                              game::ReplayDriver::Computer};

    // Plays `replay` as the next match instead of recording it.
    void Play(game::Replay replay);
    bool playing() const { return playback_.has_value(); }
    const std::optional<game::Replay>& playback() const { return playback_; }

    // Frames of the running (or last) match so far.
    std::uint32_t frame() const { return frame_; }
    bool matchRunning() const { return running_; }

    // The last finished recording, and where it was written (empty when it was not).
    const std::optional<game::Replay>& lastRecording() const { return last_; }
    const std::string& lastPath() const { return lastPath_; }
    // Why the last recording was not written, if it was not.
    const std::string& lastError() const { return lastError_; }

    // Playback: the first checkpoint whose hash differed (its frame, the hashes), and whether the
    // end was reached and matched.
    struct Mismatch {
        std::uint32_t frame = 0;     // the frame after which the hashes were taken
        std::uint64_t recorded = 0, played = 0;
        bool atEnd = false;          // the end hash (no checkpoint differed)
    };
    const std::optional<Mismatch>& mismatch() const { return mismatch_; }
    bool playbackEnded() const { return playbackEnded_; }

    // IMatchInputSink / IMatchInputSource, for the fighters' input controllers.
    void Record(int seat, std::uint32_t frame, game::StickInput input) override;
    std::optional<game::StickInput> InputAt(int seat, std::uint32_t frame) override;

    void Start() override;
    void LateUpdate() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void OnMatchStarting();
    void OnMatchStarted();
    void Finish();
    void Check(std::uint32_t frame, std::uint64_t recorded, std::uint64_t played, bool atEnd);

    std::optional<game::Replay> playback_;
    game::Replay recording_;
    std::optional<game::Replay> last_;
    std::string lastPath_, lastError_;
    std::optional<Mismatch> mismatch_;
    bool playbackEnded_ = false;
    bool running_ = false;
    bool subscribed_ = false;
    std::uint32_t frame_ = 0;
    std::uint64_t lastHash_ = 0; // after the last frame counted
};

} // namespace content
