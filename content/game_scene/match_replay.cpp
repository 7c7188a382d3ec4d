/*
 * Follows each match frame by frame, to save it as a replay or to check a replay against its
 * recording. The game manager's two events drive it: OnMatchStarting puts a replay's set-up in
 * place, OnMatchStarted fills recording_ and hooks up the human seats. LateUpdate then counts
 * frames and hashes the physics state until Finish closes the match. recording_ is filled during
 * playback too, which gives the hashes to compare, but only a live match is encoded and saved.
 */
#include "content/game_scene/match_replay.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/fighter/input_controller.h"
#include "game/fighter/player.h"
#include "game/progress/catalogs.h"
#include "game/gameflow/game_manager.h"
#include "game/replay/replay_store.h"

namespace content {

namespace {

// Any id but PLAYER_2 lands on seat 0, so callers must filter out other fighters first, as
// OnMatchStarted does.
int SeatOf(game::PlayerId id) { return id == game::PlayerId::PLAYER_2 ? 1 : 0; }

std::uint64_t HashOf(engine::Scene& scene) { return engine::PhysicsWorld::Of(scene).StateHash(); }

// Puts the recorded set-up in place before the match draws anything: the pool random weapons
// come from (in its order), the choices, the looks, the difficulty, the layout and the seed.
void ApplySetUp(game::GameManager& gm, const game::Replay& r) {
    gm.gameMode = static_cast<game::GameMode>(r.mode);
    gm.nextMatchSeed = r.seed;
    gm.ChangeJoystickPositon(r.player1OnRight ? "right" : "left");
    if (game::WeaponManager* weapons = game::WeaponManager::Instance()) {
        std::vector<game::WeaponDefinitionPtr> pool;
        for (std::int16_t id : r.ownedWeapons)
            if (game::WeaponDefinitionPtr d = weapons->GetWeaponDefinitionById(id); d && game::HasTemplate(d->prefab))
                pool.push_back(d);
        weapons->unlockedWpDefinitions = pool;
        // A seat the replay does not have gets the random weapon id.
        weapons->selectedWeapon_1 = r.seats.size() > 0 ? r.seats[0].weapon : game::WeaponDefinition::kRandomWeaponId;
        weapons->selectedWeapon_2 = r.seats.size() > 1 ? r.seats[1].weapon : game::WeaponDefinition::kRandomWeaponId;
    }
    game::MapDefinitionPtr map;
    if (game::MapManager* maps = game::MapManager::Instance())
        for (const game::MapDefinitionPtr& m : maps->mapDefinitions())
            if (m && !r.mapId.empty() && m->ID == r.mapId) map = m;
    // The map is still null when the replay has no map id, as for a survival match, or an unknown
    // one. The call is made all the same, so that an earlier choice is not simply left standing.
    gm.StoreSelectedMapFromUI(map);
    if (game::GameData* record = gm.gameData()) {
        record->aiDifficulty = static_cast<game::AIDifficulty>(r.aiDifficulty);
        // The comma keeps both assignments under the one if. A seat missing from the replay leaves
        // the record's looks for it alone.
        if (r.seats.size() > 0) record->selectedHairId_1 = r.seats[0].hair, record->selectedSkinId_1 = r.seats[0].skin;
        if (r.seats.size() > 1) record->selectedHairId_2 = r.seats[1].hair, record->selectedSkinId_2 = r.seats[1].skin;
    }
}

} // namespace

// To be called between matches: LateUpdate and Finish test playback_ directly, so a match already
// running would at once be treated as the playback.
void MatchReplay::Play(game::Replay replay) {
    playback_ = std::move(replay);
    mismatch_.reset();
    playbackEnded_ = false;
}

void MatchReplay::Start() {
    game::GameManager* gm = game::GameManager::Instance();
    if (!gm || subscribed_) return;
    gm->onMatchStarting.Add(this, &MatchReplay::OnMatchStarting);
    gm->onMatchStarted.Add(this, &MatchReplay::OnMatchStarted);
    subscribed_ = true;
}

void MatchReplay::OnDestroy() {
    if (game::GameManager* gm = game::GameManager::Instance(); gm && subscribed_) {
        gm->onMatchStarting.Remove(this, &MatchReplay::OnMatchStarting);
        gm->onMatchStarted.Remove(this, &MatchReplay::OnMatchStarted);
    }
    subscribed_ = false;
}

void MatchReplay::OnMatchStarting() {
    // Has to come before the test below. Finishing a playback sets playbackEnded_, so a match
    // started in the middle of one does not get the replay's set-up again.
    if (running_) Finish(); // a new match leaves the one before
    game::GameManager* gm = game::GameManager::Instance();
    if (gm && playback_ && !playbackEnded_) ApplySetUp(*gm, *playback_);
}

void MatchReplay::OnMatchStarted() {
    game::GameManager* gm = game::GameManager::Instance();
    if (!gm) return;
    // A playback plays one match; the ones after it are recorded as usual.
    if (playback_ && playbackEnded_) playback_.reset();
    running_ = true;
    frame_ = 0;
    lastHash_ = 0;
    recording_ = game::Replay{};
    game::Replay& r = recording_;
    // Read after the start, so this is the seed the match really uses, whether drawn or given.
    r.seed = gm->matchSeed();
    r.mode = static_cast<std::uint8_t>(gm->gameMode);
    // The clamp keeps the value within 0 to 2 before it is narrowed; −1 would otherwise become
    // 255.
    if (const game::GameData* record = gm->gameData())
        r.aiDifficulty = static_cast<std::uint8_t>(std::clamp(static_cast<int>(record->aiDifficulty), 0, 2));
    r.player1OnRight = gm->joystickPositionUserConfig() != "left";
    if (gm->gameMode != game::GameMode::SURVIVAL && gm->selectedMapDefinition) r.mapId = gm->selectedMapDefinition->ID;
    const game::WeaponManager* weapons = game::WeaponManager::Instance();
    if (weapons)
        for (const game::WeaponDefinitionPtr& d : weapons->unlockedWpDefinitions)
            if (d && r.ownedWeapons.size() < game::kMaxReplayOwnedWeapons)
                r.ownedWeapons.push_back(static_cast<std::int16_t>(d->ID));
    const game::GameData* record = gm->gameData();
    for (const engine::Handle<game::Player>& handle : gm->players()) {
        game::Player* p = handle.get();
        if (!p || (p->playerId() != game::PlayerId::PLAYER_1 && p->playerId() != game::PlayerId::PLAYER_2)) continue;
        const int seat = SeatOf(p->playerId());
        // Players may come in either order: player 2 first makes two seats, with seat 0 at its
        // defaults until player 1 fills it.
        if (static_cast<int>(r.seats.size()) <= seat) r.seats.resize(seat + 1);
        game::ReplaySeat& s = r.seats[seat];
        if (weapons)
            s.weapon = static_cast<std::int16_t>(seat == 0 ? weapons->selectedWeapon_1 : weapons->selectedWeapon_2);
        if (record) {
            s.hair = static_cast<std::int16_t>(seat == 0 ? record->selectedHairId_1 : record->selectedHairId_2);
            s.skin = static_cast<std::int16_t>(seat == 0 ? record->selectedSkinId_1 : record->selectedSkinId_2);
        }
        game::InputController* input = p->inputController.get();
        // Only human seats have their sticks stored. A computer seat is just marked with its
        // driver and has to act the same again from the seed and set-up.
        const bool human = input && input->enableJoystickControl;
        s.driver = human ? game::ReplayDriver::Human : drivers[seat];
        if (human) {
            if (playback_) input->SetInputSource(this, seat);
            // Set in playback as well, so the replayed input is recorded again.
            input->SetInputSink(this, seat);
        }
    }
}

// The frame number is ignored; an input's place is its order of arrival, so each seat must deliver
// one per counted frame.
void MatchReplay::Record(int seat, std::uint32_t, game::StickInput input) {
    if (running_) recording_.AppendInput(seat, input);
}

std::optional<game::StickInput> MatchReplay::InputAt(int seat, std::uint32_t frame) {
    if (!playback_) return std::nullopt;
    return playback_->InputAt(seat, frame);
}

void MatchReplay::LateUpdate() {
    if (!running_) return;
    const game::GameManager* gm = game::GameManager::Instance();
    // Left for the menus or for another match (its fighters gone): the frame it was left in is
    // no frame of the match.
    if (!gm || gm->gameState == game::GameManager::GameState::MENU || gm->players().empty()) {
        Finish();
        return;
    }
    // A paused frame is no frame of the match (the fighters do not read their sticks either).
    if (engine::Time::timeScale() == 0) return;
    const std::uint32_t frame = frame_++;
    // Hashed every frame and not just at checkpoints, because the match can be left at any time
    // and Finish then needs the hash of the last whole frame.
    lastHash_ = HashOf(scene());
    const std::uint16_t every = recording_.checkpointInterval;
    // With an interval of 60, frames 59 and 119 give checkpoints 0 and 1. Pairing them by index
    // relies on the replay having used the same interval.
    if ((frame + 1) % every == 0) {
        const std::size_t index = recording_.checkpoints.size();
        recording_.checkpoints.push_back(lastHash_);
        if (playback_ && index < playback_->checkpoints.size())
            Check(frame, playback_->checkpoints[index], lastHash_, false);
    }
    // The match is over once the end screen has paid its reward; a playback ends where its
    // recording did.
    const bool over = playback_ ? frame_ >= playback_->frameCount : gm->endGameRewardPaid().has_value();
    // The frame limit ends a recording even if the match itself goes on.
    if (over || frame_ >= game::kMaxReplayFrames) Finish();
}

void MatchReplay::Check(std::uint32_t frame, std::uint64_t recorded, std::uint64_t played, bool atEnd) {
    // Only the first difference is kept, since after it the later hashes can be expected to differ
    // too.
    if (mismatch_ || recorded == played) return;
    mismatch_ = Mismatch{frame, recorded, played, atEnd};
    engine::Log::Error("MatchReplay => the playback parted from the recording after frame " + std::to_string(frame));
}

void MatchReplay::Finish() {
    // Finish is reached from LateUpdate, from a new match and from quitting; this makes a second
    // call for the same match do nothing.
    if (!running_) return;
    running_ = false;
    game::Replay& r = recording_;
    r.frameCount = frame_;
    // If no frame was counted, lastHash_ is still 0, so the state is hashed now.
    r.endHash = frame_ > 0 ? lastHash_ : HashOf(scene());
    // What a seat acted on past the last frame counted (none) is not part of the match.
    for (int seat = 0; seat < game::kInputSeats; ++seat)
        r.inputFrames[seat] = std::min(r.inputFrames[seat], r.frameCount);
    if (playback_) {
        // The end hashes compare only if playback got as far as the recording. After 300 frames
        // the frame reported is 299.
        if (r.frameCount >= playback_->frameCount && !mismatch_)
            Check(r.frameCount - 1, playback_->endHash, r.endHash, true);
        // playback_ itself is kept until the next match starts, so its result can still be read.
        // The return keeps a replayed match from being saved again.
        playbackEnded_ = true;
        return;
    }
    // Cleared first so that both describe this recording alone. With an empty folder both stay
    // empty and the replay is found only in last_.
    lastPath_.clear();
    lastError_.clear();
    const std::string bytes = game::EncodeReplay(r);
    last_ = r;
    if (folder.empty()) return;
    if (!engine::Paths::MayWrite(folder)) {
        lastError_ = "another copy of the game holds the data folder";
        return;
    }
    lastPath_ = game::SaveReplay(folder, bytes, &lastError_);
    if (lastPath_.empty()) engine::Log::Error("MatchReplay => " + lastError_);
}

// Closes a match still running, so that quitting halfway keeps what was played.
void MatchReplay::OnApplicationQuit() { Finish(); }

} // namespace content
