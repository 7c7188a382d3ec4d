#pragma once
// The game's authored audio: the clip registry and the "AudioManager" template (the manager, its
// mixer with the "Sfx" and "Music" groups, and the two sources routed through them).
#include "game/presentation/audio_manager.h"

namespace content {

// Every clip the game plays by name, synthesised on first use.
const game::SoundClipList& GameSoundClips();

// Registers the "AudioManager" template.
void RegisterAudioContent();

} // namespace content
