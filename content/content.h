#pragma once
// Registers every authored template and scene the game ships with. Call once at start-up, before
// the first Instantiate; calling again is harmless.

namespace content {

void RegisterAllContent();

} // namespace content
