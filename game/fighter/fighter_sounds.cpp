/*
 * Hands each requested sound to the registered listener first and then, in builds with an audio
 * manager, to the manager if an instance exists.
 */
#include "game/fighter/fighter_sounds.h"

#if defined(BRAWLORA_HAS_AUDIO_MANAGER)
#include "game/presentation/audio_manager.h"
#endif

namespace game {

namespace {
FighterSounds::Listener& ListenerSlot() {
    static FighterSounds::Listener listener;
    return listener;
}
} // namespace

void FighterSounds::SetListener(Listener listener) { ListenerSlot() = std::move(listener); }

void FighterSounds::Play(const std::string& clip, float pitch, float volume) {
    if (ListenerSlot()) ListenerSlot()(clip, pitch, volume);
#if defined(BRAWLORA_HAS_AUDIO_MANAGER)
    if (auto* audio = AudioManager::Instance()) {
        // Any negative volume picks the call without one; 0 is still passed on explicitly.
        if (volume < 0) audio->PlaySound(clip, pitch);
        else audio->PlaySound(clip, pitch, volume);
    }
#endif
}

} // namespace game
