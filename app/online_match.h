#pragma once
// The headless online duel: `brawlora --headless --online URL --create | --join CODE`.
#include "app/command_line.h"

namespace app {

// Creates or joins the room, plays one two-player match in lockstep with the other side (each
// side's seat driven by a scripted stick, ScriptedStick), and prints the usual match line with
// "online": the session's outcome. The creator prints {"room":"CODE"} first. 0 when the match
// ended with the same state on both sides.
int RunOnlineMatch(const Options& o);

} // namespace app
