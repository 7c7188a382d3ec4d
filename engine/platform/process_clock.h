#pragma once
// How long the process has been running, for start-up figures ("first frame after 0.31 s").

namespace engine {

// Seconds of wall time since the process started (on Linux counted from its creation, so the
// dynamic loader's share is in it; elsewhere from the engine library's static initialisation).
double SecondsSinceProcessStart();
// Seconds of processor time the calling thread has used.
double ThreadProcessorSeconds();

} // namespace engine
