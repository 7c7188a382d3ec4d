#pragma once
// Shows a lab run in a window and, if asked, saves the frame at a given time as a PNG.
#include <string>

#include "tools/ragdoll-lab/lab.h"

namespace lab {

// Fills in the options' set-up, loop and per-frame steps. With a screenshot path the window is
// hidden and the run stops after the shot. Returns false (and says why) when no window opens.
bool AttachWindow(LabOptions& options, const std::string& screenshot, double at);

} // namespace lab
