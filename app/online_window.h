#pragma once
// The online duel in the window: `brawlora --online URL --create | --join CODE`.
#include <functional>
#include <string>

#include "app/command_line.h"

namespace engine {
class Window;
}

namespace app {

// The relay the menus' online duel uses: the setting --relay keeps, else the local default.
inline constexpr const char* kRelaySetting = "online.relay";
inline constexpr const char* kDefaultRelay = "ws://127.0.0.1:8018/";
std::string RelayAddress();
void SetRelayAddress(const std::string& url);

// Creates or joins the room (the window shows the code, or that it joins, until the other player
// is in), then plays one two-player match in lockstep with the other side: this side's seat is
// the player's own stick (player 1's keys, touch or gamepad), the other seat comes from the
// session. Prints {"room":"CODE"} (the creator) and at the end a line with the session's outcome,
// the frames and the state hash. 0 when the match ended alike on both sides.
// The waiting room's CANCEL leaves the room. `leave`, when given, ends the window's run after the
// match once it says so (the screens asked for something else: a match, a replay, another online
// duel); otherwise it runs until closed. `fromMenu`: every end (a room that could not be had, the
// other side gone, a desync) offers MAIN MENU and returns; from the command line a failed room
// ends after three seconds and a match cut short offers CLOSE.
int RunOnlineWindow(const Options& o, engine::Window& window, const std::function<bool()>& leave = nullptr,
                    bool fromMenu = false);

} // namespace app
