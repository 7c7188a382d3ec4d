#pragma once
// The game's authored audio: the clip registry and the "AudioManager" template (the manager, its
// mixer with the "Sfx" and "Music" groups, and the two sources routed through them).
#include "game/presentation/audio_manager.h"

namespace content {

// Every clip the game plays by name. The PCM is synthesised once, on a worker thread, as soon as the
// list is first asked for (unless the null device is open: then only what something reads).
const game::SoundClipList& GameSoundClips();

// Registers the "AudioManager" template.
void RegisterAudioContent();

} // namespace content
