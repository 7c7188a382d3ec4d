/*
 * Chooses what each fighter of an online duel wears and puts it on. A look is a pair of 16-bit
 * catalog ids, read from the stored progress record for this player and taken from the session for
 * the peer. Both go through the same catalog check, in which a new record's look replaces ids the
 * catalogs do not know. Dressing first gathers both seats' controllers, colours and hair, and
 * calls Wear once the set is complete, so an early return leaves the fighters as they were.
 */
#include "content/online/online_looks.h"

#include <exception>
#include <string>

#include "game/fighter/player.h"
#include "game/fighter/skin_controller.h"
#include "game/gameflow/game_manager.h"
#include "game/online/lockstep_session.h"
#include "game/progress/catalogs.h"
#include "game/savestorage/save_system.h"

namespace content {

using game::online::PlayerLook;

// Seat 0 takes the first skin and any other value the second, so the two defaults come from
// separate constants. The hair is the same for both.
PlayerLook NewRecordLook(int seat) {
    using game::GameManager;
    return {static_cast<int16_t>(seat == 0 ? GameManager::kNewRecordSkinId_1 : GameManager::kNewRecordSkinId_2),
            static_cast<int16_t>(GameManager::kNewRecordHairId)};
}

PlayerLook StoredLook() {
    using game::SaveSystem;
    try {
        // Tested before loading, so a first run without a record gets seat 0's defaults.
        if (!SaveSystem::Exists(game::GameManager::GAME_DATA_KEY)) return NewRecordLook(0);
        game::LoadStatus status = game::LoadStatus::Missing;
        const game::GameData record =
            SaveSystem::Load(game::GameManager::GAME_DATA_KEY, game::StoredGameData{}, SaveSystem::Encode(),
                             SaveSystem::EncodePassword(), SaveSystem::Serializer(), SaveSystem::Encoder(),
                             SaveSystem::DefaultEncoding(), SaveSystem::SavePath(), &status)
                .ToRecord();
        // Load hands back a record even when it fails (the default one passed in), so the status
        // decides whether the ids are the player's.
        if (status != game::LoadStatus::Found) return NewRecordLook(0);
        // Ids outside the message's range are no catalog's: the new record's look then.
        const auto fits = [](int id) { return id >= INT16_MIN && id <= INT16_MAX; };
        // Tested before the casts below: a 16-bit cast would turn 40000 into -25536, a different
        // id.
        if (!fits(record.selectedSkinId_1) || !fits(record.selectedHairId_1)) return NewRecordLook(0);
        return {static_cast<int16_t>(record.selectedSkinId_1), static_cast<int16_t>(record.selectedHairId_1)};
    } catch (const std::exception&) {
        return NewRecordLook(0);
    }
}

PlayerLook CheckedLook(const game::SkinManager& skins, PlayerLook sent, int seat) {
    const PlayerLook fallback = NewRecordLook(seat);
    // Skin and hair are judged separately: an unknown skin falls back while a known hair beside it
    // stays.
    if (!skins.GetSkinDefinitionById(sent.skin)) sent.skin = fallback.skin;
    if (!skins.GetHairStyleDefinitionById(sent.hair)) sent.hair = fallback.hair;
    return sent;
}

std::optional<std::array<PlayerLook, 2>> DressOnlineFighters(const game::online::LockstepSession& session,
                                                             PlayerLook mine) {
    game::GameManager* gm = game::GameManager::Instance();
    const game::SkinManager* skins = game::SkinManager::Instance();
    const int seat = session.seat();
    // The seat indexes the array below, and 1 - seat names the other one, so it has to be 0 or 1
    // by then.
    if (!gm || !skins || seat < 0 || seat > 1) return std::nullopt;
    std::array<PlayerLook, 2> looks;
    looks[seat] = CheckedLook(*skins, mine, seat);
    looks[1 - seat] = CheckedLook(*skins, session.peerLook(), 1 - seat);
    // Each seat's fighter and what it wears, all found before anything changes.
    struct Dressing {
        game::SkinController* skin;
        engine::Color color;
        std::string hair;
    };
    std::optional<Dressing> dressings[2];
    for (const auto& handle : gm->players()) {
        game::Player* p = handle.get();
        game::SkinController* skin = p ? p->skinController.get() : nullptr;
        const int at = !p                                          ? -1
                       : p->playerId() == game::PlayerId::PLAYER_1 ? 0
                       : p->playerId() == game::PlayerId::PLAYER_2 ? 1
                                                                   : -1;
        // Handles that are empty, lack a skin controller or belong to neither player are passed
        // over.
        if (!skin || at < 0) continue;
        const game::SkinDefinitionPtr wears = skins->GetSkinDefinitionById(looks[at].skin);
        const game::HairStyleDefinitionPtr hair = skins->GetHairStyleDefinitionById(looks[at].hair);
        if (!wears || !hair) return std::nullopt; // the catalogs lack even a new record's look
        // Compares the checked ids, so two unknown skins that fell back are judged by what is
        // worn. It needs both looks filled, whatever order the players come in.
        const bool sameAsFirst = at == 1 && looks[0].skin == looks[1].skin;
        dressings[at] =
            Dressing{skin, sameAsFirst ? game::SkinManager::SetApart(wears->color) : wears->color, hair->prefab};
    }
    if (!dressings[0] || !dressings[1]) return std::nullopt;
    for (const auto& d : dressings) d->skin->Wear(d->color, d->hair);
    return looks;
}

} // namespace content
