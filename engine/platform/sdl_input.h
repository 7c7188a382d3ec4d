#pragma once
// Private to engine/platform: turns SDL events into Input calls. `width`/`height` are the drawable
// size in pixels (finger events come normalised to 0..1). Returns true when the event was input.
#include <SDL2/SDL.h>

namespace engine {

bool FeedSdlEvent(const SDL_Event& event, int width, int height);
// Closes every opened game controller (at shutdown).
void CloseSdlGamepads();

} // namespace engine
