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
        weapons->selectedWeapon_1 = r.seats.size() > 0 ? r.seats[0].weapon : game::WeaponDefinition::kRandomWeaponId;
        weapons->selectedWeapon_2 = r.seats.size() > 1 ? r.seats[1].weapon : game::WeaponDefinition::kRandomWeaponId;
    }
    game::MapDefinitionPtr map;
    if (game::MapManager* maps = game::MapManager::Instance())
        for (const game::MapDefinitionPtr& m : maps->mapDefinitions())
            if (m && !r.mapId.empty() && m->ID == r.mapId) map = m;
    gm.StoreSelectedMapFromUI(map);
    if (game::GameData* record = gm.gameData()) {
        record->aiDifficulty = static_cast<game::AIDifficulty>(r.aiDifficulty);
        if (r.seats.size() > 0) record->selectedHairId_1 = r.seats[0].hair, record->selectedSkinId_1 = r.seats[0].skin;
        if (r.seats.size() > 1) record->selectedHairId_2 = r.seats[1].hair, record->selectedSkinId_2 = r.seats[1].skin;
    }
}

} // namespace

void MatchReplay::Play(game::Replay replay) {
    m_Playback = std::move(replay);
    m_Mismatch.reset();
    m_PlaybackEnded = false;
}

void MatchReplay::Start() {
    game::GameManager* gm = game::GameManager::Instance();
    if (!gm || m_Subscribed) return;
    gm->onMatchStarting.Add(this, &MatchReplay::OnMatchStarting);
    gm->onMatchStarted.Add(this, &MatchReplay::OnMatchStarted);
    m_Subscribed = true;
}

void MatchReplay::OnDestroy() {
    if (game::GameManager* gm = game::GameManager::Instance(); gm && m_Subscribed) {
        gm->onMatchStarting.Remove(this, &MatchReplay::OnMatchStarting);
        gm->onMatchStarted.Remove(this, &MatchReplay::OnMatchStarted);
    }
    m_Subscribed = false;
}

void MatchReplay::OnMatchStarting() {
    if (m_Running) Finish(); // a new match leaves the one before
    game::GameManager* gm = game::GameManager::Instance();
    if (gm && m_Playback && !m_PlaybackEnded) ApplySetUp(*gm, *m_Playback);
}

void MatchReplay::OnMatchStarted() {
    game::GameManager* gm = game::GameManager::Instance();
    if (!gm) return;
    // A playback plays one match; the ones after it are recorded as usual.
    if (m_Playback && m_PlaybackEnded) m_Playback.reset();
    m_Running = true;
    m_Frame = 0;
    m_LastHash = 0;
    m_Recording = game::Replay{};
    game::Replay& r = m_Recording;
    r.seed = gm->matchSeed();
    r.mode = static_cast<std::uint8_t>(gm->gameMode);
    if (const game::GameData* record = gm->gameData())
        r.aiDifficulty = static_cast<std::uint8_t>(std::clamp(static_cast<int>(record->aiDifficulty), 0, 2));
    r.player1OnRight = gm->joystickPositionUserConfig() != "left";
    if (gm->gameMode != game::GameMode::SURVIVAL && gm->selectedMapDefinition) r.mapId = gm->selectedMapDefinition->ID;
    const game::WeaponManager* weapons = game::WeaponManager::Instance();
    if (weapons)
        for (const game::WeaponDefinitionPtr& d : weapons->unlockedWpDefinitions)
            if (d && r.ownedWeapons.size() < game::kMaxReplayOwnedWeapons) r.ownedWeapons.push_back(static_cast<std::int16_t>(d->ID));
    const game::GameData* record = gm->gameData();
    for (const engine::Handle<game::Player>& handle : gm->players()) {
        game::Player* p = handle.get();
        if (!p || (p->playerId() != game::PlayerId::PLAYER_1 && p->playerId() != game::PlayerId::PLAYER_2)) continue;
        const int seat = SeatOf(p->playerId());
        if (static_cast<int>(r.seats.size()) <= seat) r.seats.resize(seat + 1);
        game::ReplaySeat& s = r.seats[seat];
        if (weapons) s.weapon = static_cast<std::int16_t>(seat == 0 ? weapons->selectedWeapon_1 : weapons->selectedWeapon_2);
        if (record) {
            s.hair = static_cast<std::int16_t>(seat == 0 ? record->selectedHairId_1 : record->selectedHairId_2);
            s.skin = static_cast<std::int16_t>(seat == 0 ? record->selectedSkinId_1 : record->selectedSkinId_2);
        }
        game::InputController* input = p->inputController.get();
        const bool human = input && input->enableJoystickControl;
        s.driver = human ? game::ReplayDriver::Human : drivers[seat];
        if (human) {
            if (m_Playback) input->SetInputSource(this, seat);
            input->SetInputSink(this, seat);
        }
    }
}

void MatchReplay::Record(int seat, std::uint32_t, game::StickInput input) {
    if (m_Running) m_Recording.AppendInput(seat, input);
}

std::optional<game::StickInput> MatchReplay::InputAt(int seat, std::uint32_t frame) {
    if (!m_Playback) return std::nullopt;
    return m_Playback->InputAt(seat, frame);
}

void MatchReplay::LateUpdate() {
    if (!m_Running) return;
    const game::GameManager* gm = game::GameManager::Instance();
    // Left for the menus or for another match (its fighters gone): the frame it was left in is
    // no frame of the match.
    if (!gm || gm->gameState == game::GameManager::GameState::MENU || gm->players().empty()) {
        Finish();
        return;
    }
    // A paused frame is no frame of the match (the fighters do not read their sticks either).
    if (engine::Time::timeScale() == 0) return;
    const std::uint32_t frame = m_Frame++;
    m_LastHash = HashOf(scene());
    const std::uint16_t every = m_Recording.checkpointInterval;
    if ((frame + 1) % every == 0) {
        const std::size_t index = m_Recording.checkpoints.size();
        m_Recording.checkpoints.push_back(m_LastHash);
        if (m_Playback && index < m_Playback->checkpoints.size()) Check(frame, m_Playback->checkpoints[index], m_LastHash, false);
    }
    // The match is over once the end screen has paid its reward; a playback ends where its
    // recording did.
    const bool over = m_Playback ? m_Frame >= m_Playback->frameCount : gm->endGameRewardPaid().has_value();
    if (over || m_Frame >= game::kMaxReplayFrames) Finish();
}

void MatchReplay::Check(std::uint32_t frame, std::uint64_t recorded, std::uint64_t played, bool atEnd) {
    if (m_Mismatch || recorded == played) return;
    m_Mismatch = Mismatch{frame, recorded, played, atEnd};
    engine::Log::Error("MatchReplay => the playback parted from the recording after frame " + std::to_string(frame));
}

void MatchReplay::Finish() {
    if (!m_Running) return;
    m_Running = false;
    game::Replay& r = m_Recording;
    r.frameCount = m_Frame;
    r.endHash = m_Frame > 0 ? m_LastHash : HashOf(scene());
    // What a seat acted on past the last frame counted (none) is not part of the match.
    for (int seat = 0; seat < game::kInputSeats; ++seat) r.inputFrames[seat] = std::min(r.inputFrames[seat], r.frameCount);
    if (m_Playback) {
        if (r.frameCount >= m_Playback->frameCount && !m_Mismatch) Check(r.frameCount - 1, m_Playback->endHash, r.endHash, true);
        m_PlaybackEnded = true;
        return;
    }
    m_LastPath.clear();
    m_LastError.clear();
    const std::string bytes = game::EncodeReplay(r);
    m_Last = r;
    if (folder.empty()) return;
    if (!engine::Paths::MayWrite(folder)) {
        m_LastError = "another copy of the game holds the data folder";
        return;
    }
    m_LastPath = game::SaveReplay(folder, bytes, &m_LastError);
    if (m_LastPath.empty()) engine::Log::Error("MatchReplay => " + m_LastError);
}

void MatchReplay::OnApplicationQuit() { Finish(); }

} // namespace content
