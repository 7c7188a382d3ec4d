#pragma once
// The balance run: one-player headless matches of every weapon against every weapon (both
// fighters driven by the computer), one per seed of the range, printed as one JSON line per
// pairing and a last line with each weapon's overall win rate.
#include "app/command_line.h"

namespace app {

// Plays the run of `o` (--seeds A..B) and prints it; returns the program's exit code.
int RunBalance(const Options& o);

} // namespace app
