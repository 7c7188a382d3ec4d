#pragma once
// The game's authored audio: the clip registry and the "AudioManager" template (the manager, its
// mixer with the "Sfx" and "Music" groups, and the two sources routed through them).
#include "game/presentation/audio_manager.h"

namespace content {

// Every clip the game plays by name. The PCM is synthesised once, on a worker thread, started when
// sound really comes out (see PrepareGameSounds) or when something needs a clip; on the null
// device only what something reads is made.
const game::SoundClipList& GameSoundClips();

// Starts making the clips in the background when a sound device is open (the "AudioManager"
// template calls it once its sources have opened the device).
void PrepareGameSounds();

// Registers the "AudioManager" template.
void RegisterAudioContent();

} // namespace content
