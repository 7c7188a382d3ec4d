#pragma once
// The headless online duel: `brawlora --headless --online URL --create | --join CODE`.
#include <cstdint>
#include <vector>

#include "app/command_line.h"
#include "game/online/lockstep_session.h"
#include "game/online/peer_messages.h"

namespace game::online {
class LockstepSession;
}

namespace app {

// Creates or joins the room, plays one two-player match in lockstep with the other side (each
// side's seat driven by a scripted stick, ScriptedStick), and prints the usual match line with
// "online": the session's outcome. The creator prints {"room":"CODE"} first. 0 when the match
// ended with the same state on both sides.
int RunOnlineMatch(const Options& o);

// This side's setup for the other: the weapon asked for with --weapon-1.
std::vector<uint8_t> OnlineSetup(const Options& o);
// The look this side wears and sends: --skin-1 and --hair-1, else player 1's in the stored record.
game::online::PlayerLook OnlineLook(const Options& o);
// The session's settings for the duel of `o`: the relay, this side's setup and look; a REMATCH
// is offered at the end when `rematch`.
game::online::SessionSettings OnlineSessionSettings(const Options& o, bool rematch);
// The two-player match both sides play once `session` is Playing: its seed, each seat's weapon
// (the one its player asked for, else one drawn from the seed).
Options OnlineMatchOptions(const Options& o, const game::online::LockstepSession& session);

} // namespace app
