/*
 * Answers which weapons, hair styles, skins and maps exist, which are owned and which are chosen.
 * Lookups scan the authored lists by id. Ownership of weapons, hair and skins is read from the
 * live progress record through RecordFor on every question, while maps are compared with ids held
 * in their manager. Start filters the owned weapons and maps that have a template into pools for
 * the random picks, so the record must be loaded before the weapon catalog starts. Weapon choices
 * stay in the manager; hair and skin choices go into the record, which is then saved.
 */
#include "game/progress/catalogs.h"

#include <algorithm>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "game/progress/game_data.h"
#include "game/progress/progress_host.h"

namespace game {
namespace {

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The id type is taken from the definition itself, so one search serves both the int ids of the
// items and the text ids of maps. With repeated ids the earliest entry wins.
template <class P>
P FirstWithId(const std::vector<P>& definitions, const decltype(P()->ID)& id) {
    for (const P& d : definitions)
        if (d && d->ID == id) return d;
    return nullptr;
}

// A uniform pick; an empty list is a content error, answered with none.
template <class P>
P RandomOf(const std::vector<P>& definitions, const std::string& owner, const char* listName) {
    // Tested first because the index drawn below would point at nothing in an empty list.
    if (definitions.empty()) {
        engine::Log::Error(owner + " => no " + listName + " to pick a random one from");
        return nullptr;
    }
    // Relies on Range leaving out its upper bound: with three definitions the index has to be 0, 1
    // or 2.
    return definitions[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(definitions.size())))];
}

// The live record, or nullptr after logging why there is none.
GameData* RecordFor(const std::string& owner) {
    // Looked up on each call instead of being kept, since the host is registered only while it
    // lives.
    ProgressHost* gm = Provided<ProgressHost>::Current();
    if (!gm) {
        engine::Log::Error(owner + " => (GameManager.Instance == null)");
        return nullptr;
    }
    if (!gm->gameData()) {
        engine::Log::Error(owner +
                           " => GameManager.Instance._GameData == null =>  GameManager.Instance.isLoadedGameData = " +
                           (gm->isLoadedGameData() ? "True" : "False"));
        return nullptr;
    }
    return gm->gameData();
}

}  // namespace

// An empty name means that no template was authored, so it is answered without asking the
// registry.
bool HasTemplate(const std::string& templateName) {
    return !templateName.empty() && engine::Templates::Has(templateName);
}

// ---- WeaponManager ----

void WeaponManager::Start() {
    // The flag keeps a second Start from filling the pool twice. onInitialized is raised before
    // the filter runs, so its listeners can't count on the random pool yet.
    if (!_IsInitialized) {
        _IsInitialized = true;
        onInitialized.Invoke();
        // Without a record IsWeaponUnlocked answers false for each weapon, and the pool starts
        // empty.
        for (const WeaponDefinitionPtr& d : _WeaponDefinitions)
            if (d && HasTemplate(d->prefab) && IsWeaponUnlocked(d->ID)) unlockedWpDefinitions.push_back(d);
    }
    engine::Log::Info(name() + " Start() ");
}

bool WeaponManager::IsWeaponUnlocked(int id) const {
    const GameData* record = RecordFor(name());
    return record && Contains(record->unlockedWeaponIds, id);
}

// A repeated unlock changes neither the record nor the pool, but raises onWeaponUnlocked again.
// The pool grows by whether a template exists, not by whether a record was found.
void WeaponManager::AddUnlockedWeaponToList(const WeaponDefinitionPtr& definition) {
    if (!definition) return;
    if (GameData* record = RecordFor(name())) record->AddUnlockedWeapon(definition->ID);
    const bool pooled = std::find(unlockedWpDefinitions.begin(), unlockedWpDefinitions.end(), definition) !=
                        unlockedWpDefinitions.end();
    if (HasTemplate(definition->prefab) && !pooled) unlockedWpDefinitions.push_back(definition);
    onWeaponUnlocked.Invoke();
}

void WeaponManager::StoreSelectedWeaponToList(PlayerId playerId, const WeaponDefinitionPtr& weaponDefinition) {
    if (!weaponDefinition) return;
    if (playerId == PlayerId::PLAYER_1) selectedWeapon_1 = weaponDefinition->ID;
    else if (playerId == PlayerId::PLAYER_2) selectedWeapon_2 = weaponDefinition->ID;
}

// Until a player has chosen, the field holds kRandomWeaponId, and the answer is the authored
// definition with that id, or none.
WeaponDefinitionPtr WeaponManager::GetSelectedWeaponDefinitionByPlayerId(PlayerId playerId) const {
    if (playerId == PlayerId::PLAYER_1) return GetWeaponDefinitionById(selectedWeapon_1);
    if (playerId == PlayerId::PLAYER_2) return GetWeaponDefinitionById(selectedWeapon_2);
    return nullptr;
}

// Searches the authored weapons whether owned or not; the zombies' list is not consulted.
WeaponDefinitionPtr WeaponManager::GetWeaponDefinitionById(int id) const { return FirstWithId(_WeaponDefinitions, id); }

WeaponDefinitionPtr WeaponManager::GetRandomUnlockedWeaponDefinition() const {
    return RandomOf(unlockedWpDefinitions, name(), "owned weapon");
}

WeaponDefinitionPtr WeaponManager::GetRandomZombieWeaponDefinition() const {
    return RandomOf(_ZombieWeaponDefinitions, name(), "zombie weapon");
}

// ---- SkinManager ----

void SkinManager::Start() {
    // No pool is built here, as nothing draws a random hair style or skin; the flag only keeps the
    // notice from being raised twice.
    if (!_IsInitialized) {
        _IsInitialized = true;
        onInitialized.Invoke();
    }
    engine::Log::Info(name() + " Start() ");
}

bool SkinManager::IsHairStyleUnlocked(int id) const {
    const GameData* record = RecordFor(name());
    return record && Contains(record->unlockedHairIds, id);
}

bool SkinManager::IsSkinUnlocked(int id) const {
    const GameData* record = RecordFor(name());
    return record && Contains(record->unlockedSkinIds, id);
}

// The event is raised even if the id was owned already, so it says that ownership may have
// changed, not that an item is new.
void SkinManager::AddUnlockedHairToList(const HairStyleDefinitionPtr& definition) {
    if (!definition) return;
    if (GameData* record = RecordFor(name())) record->AddUnlockedHair(definition->ID);
    onHairStyleUnlocked.Invoke();
}

void SkinManager::AddUnlockedSkinToList(const SkinDefinitionPtr& definition) {
    if (!definition) return;
    if (GameData* record = RecordFor(name())) record->AddUnlockedSkin(definition->ID);
    onSkinUnlocked.Invoke();
}

namespace {

// The record's selection fields of the two players.
struct Selection {
    // Pointers to members let the same two functions store and read hair and skins: the caller
    // picks the pair of fields, and the record is supplied where they are used.
    int GameData::*one;
    int GameData::*two;
};
constexpr Selection kHairSelection{&GameData::selectedHairId_1, &GameData::selectedHairId_2};
constexpr Selection kSkinSelection{&GameData::selectedSkinId_1, &GameData::selectedSkinId_2};

// Stores the choice of PLAYER_1 or PLAYER_2, then saves the record (for any player id).
void StoreSelection(const std::string& owner, PlayerId playerId, int id, Selection selection) {
    GameData* record = RecordFor(owner);
    if (!record) return;
    // The dot binds tighter than ->*, so this reads record->*(selection.one); with kHairSelection
    // it writes selectedHairId_1.
    if (playerId == PlayerId::PLAYER_1) record->*selection.one = id;
    else if (playerId == PlayerId::PLAYER_2) record->*selection.two = id;
    // The host needs no second null check, because RecordFor has just obtained the record from it.
    Provided<ProgressHost>::Current()->SaveGameData();
}

// The selected id of PLAYER_1 or PLAYER_2; none for other players or without a record.
std::optional<int> SelectedId(const std::string& owner, PlayerId playerId, Selection selection) {
    // Comes before RecordFor so that asking about another player logs no error.
    if (playerId != PlayerId::PLAYER_1 && playerId != PlayerId::PLAYER_2) return std::nullopt;
    const GameData* record = RecordFor(owner);
    if (!record) return std::nullopt;
    // 0 is an ordinary id and the record's default, which is why a missing choice is an empty
    // optional and not a special number.
    return playerId == PlayerId::PLAYER_1 ? record->*selection.one : record->*selection.two;
}

}  // namespace

void SkinManager::StoreSelectedHairStyle(PlayerId playerId, const HairStyleDefinitionPtr& hairStyleDefinition) {
    if (hairStyleDefinition) StoreSelection(name(), playerId, hairStyleDefinition->ID, kHairSelection);
}

void SkinManager::StoreSelectedSkin(PlayerId playerId, const SkinDefinitionPtr& skinDefinition) {
    if (skinDefinition) StoreSelection(name(), playerId, skinDefinition->ID, kSkinSelection);
}

HairStyleDefinitionPtr SkinManager::GetSelectedHairDefinitionByPlayerId(PlayerId playerId) const {
    // Two ways lead to none: no selection could be read, or no authored definition carries the
    // stored id.
    const std::optional<int> id = SelectedId(name(), playerId, kHairSelection);
    return id ? GetHairStyleDefinitionById(*id) : nullptr;
}

SkinDefinitionPtr SkinManager::GetSelectedSkinDefinitionByPlayerId(PlayerId playerId) const {
    const std::optional<int> id = SelectedId(name(), playerId, kSkinSelection);
    return id ? GetSkinDefinitionById(*id) : nullptr;
}

std::optional<engine::Color> SkinManager::GetWornSkinColor(PlayerId playerId) const {
    const SkinDefinitionPtr skin = GetSelectedSkinDefinitionByPlayerId(playerId);
    if (!skin) return std::nullopt;
    // Only player 2 is ever shifted, so player 1's colour does not depend on what the other one
    // picks.
    if (playerId != PlayerId::PLAYER_2) return skin->color;
    const SkinDefinitionPtr first = GetSelectedSkinDefinitionByPlayerId(PlayerId::PLAYER_1);
    // Compares skin ids, not colours. If player 1's skin can't be found, player 2 keeps the plain
    // colour.
    return first && first->ID == skin->ID ? SetApart(skin->color) : skin->color;
}

engine::Color SkinManager::SetApart(const engine::Color& c) {
    constexpr float kLight = 0.45f;   // perceived brightness above which the shade is darker
    constexpr float kDarker = 0.55f;  // share of a light colour kept
    constexpr float kLighter = 0.5f;  // share of the way from a dark colour to white
    // The weights add up to 1, so channels in 0..1 give a brightness in 0..1. White scores 1 and
    // is darkened to 0.55 in each channel; the dark red (0.5, 0, 0) scores 0.15 and moves halfway
    // to white, to (0.75, 0.5, 0.5).
    const float brightness = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    if (brightness > kLight) return {c.r * kDarker, c.g * kDarker, c.b * kDarker, c.a};
    // The white end carries the colour's own alpha, so the blend leaves transparency as it was.
    return engine::Color::Lerp(c, engine::Color(1, 1, 1, c.a), kLighter);
}

HairStyleDefinitionPtr SkinManager::GetHairStyleDefinitionById(int id) const {
    return FirstWithId(_HairStyleDefinitions, id);
}

SkinDefinitionPtr SkinManager::GetSkinDefinitionById(int id) const { return FirstWithId(_SkinDefinitions, id); }

// ---- MapManager ----

void MapManager::Start() {
    // Has to come before the filter below, because IsMapUnlocked looks only in unlockedMapIds.
    unlockedMapIds.insert(unlockedMapIds.end(), defaultUnlockedMapIds.begin(), defaultUnlockedMapIds.end());
    if (_IsInitialized) return;
    for (const MapDefinitionPtr& d : _MapDefinitions)
        if (d && HasTemplate(d->prefab) && IsMapUnlocked(d->ID)) unlockedMapDefinitions.push_back(d);
    // Flag and event follow the filled pool, so a listener can pick a random map at once.
    _IsInitialized = true;
    onInitialized.Invoke();
    engine::Log::Info(name() + "     onInitialized?.Invoke();");
}

bool MapManager::IsMapUnlocked(const std::string& id) const {
    return std::find(unlockedMapIds.begin(), unlockedMapIds.end(), id) != unlockedMapIds.end();
}

// Searches the owned pool and not _MapDefinitions, so a locked map, or one without a template,
// gives none although its id is authored.
MapDefinitionPtr MapManager::GetWeaponDefinitionById(const std::string& id) const {
    return FirstWithId(unlockedMapDefinitions, id);
}

MapDefinitionPtr MapManager::GetRandomWeaponDefinition() const {
    return RandomOf(unlockedMapDefinitions, name(), "owned map");
}

}  // namespace game
