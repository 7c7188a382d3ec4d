#pragma once
// The fighter's sound effects by name, played through the audio manager when the game has one.
// Tests (and tools) can listen to what would be played.
#include <functional>
#include <string>

namespace game {

class FighterSounds {
public:
    // Plays `clip` at `pitch`; `volume` < 0 means the audio manager's effect volume.
    static void Play(const std::string& clip, float pitch, float volume = -1.0f);

    using Listener = std::function<void(const std::string& clip, float pitch, float volume)>;
    // Sees every sound the fighter asks for, with or without an audio manager. Empty to remove.
    static void SetListener(Listener listener);
};

} // namespace game
