#pragma once
// The looks of an online duel's fighters: each player sends its own in the setup (ids of the skin
// and hair catalogs), and each side dresses the two fighters in them. A look is paint: it never
// touches the simulation, so the two sides agree whatever they wear.
#include <array>
#include <optional>

#include "game/online/peer_messages.h"

namespace game {
class SkinManager;
namespace online {
class LockstepSession;
}
}

namespace content {

// What a new record wears in `seat` (0: player 1, 1: player 2).
game::online::PlayerLook NewRecordLook(int seat);

// The look this player chose: player 1's skin and hair in the stored progress record (the user
// data folder's), or a new record's when there is none or it cannot be read.
game::online::PlayerLook StoredLook();

// The look `seat` wears for what its player sent: each id the catalogs know is kept, an unknown one
// is replaced by the new record's of that seat.
game::online::PlayerLook CheckedLook(const game::SkinManager& skins, game::online::PlayerLook sent, int seat);

// Dresses the two fighters of an online duel (player 1 is seat 0): this side's seat in `mine`,
// the other in the look its player sent (checked). Player 2 in player 1's skin wears a shade of
// it, as offline. Call once the fighters stand (from the game manager's onMatchStarted or the
// first frame on). Returns the looks the two seats wear, or none (and nothing changed) before
// the session is seated or without the catalogs or both fighters.
std::optional<std::array<game::online::PlayerLook, 2>> DressOnlineFighters(const game::online::LockstepSession& session,
                                                                           game::online::PlayerLook mine);

} // namespace content
