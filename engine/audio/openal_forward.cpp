// OpenAL's functions as the program calls them, forwarded to libopenal opened on first use: the
// program does not link OpenAL, so a run that opens no sound device (headless) never loads it nor
// the sound libraries it depends on. alcOpenDevice answers without the library (no device, so the
// audio device falls back to its null one); every other function is only reached with a device.
#include <AL/al.h>
#include <AL/alc.h>

#include "engine/core/lazy_library.h"

namespace {

engine::LazyLibrary& OpenAl() {
    static engine::LazyLibrary library("libopenal.so.1");
    return library;
}

} // namespace

#define BRAWLORA_AL_FORWARD(...) BRAWLORA_FORWARD(OpenAl(), __VA_ARGS__)

extern "C" ALCdevice* alcOpenDevice(const ALCchar* name) {
    static const auto real = reinterpret_cast<ALCdevice* (*)(const ALCchar*)>(OpenAl().Symbol("alcOpenDevice"));
    return real ? real(name) : nullptr;
}

BRAWLORA_AL_FORWARD(void, alBufferData, (ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei freq),
                    (buffer, format, data, size, freq))
BRAWLORA_AL_FORWARD(void, alDeleteBuffers, (ALsizei n, const ALuint* buffers), (n, buffers))
BRAWLORA_AL_FORWARD(void, alDeleteSources, (ALsizei n, const ALuint* sources), (n, sources))
BRAWLORA_AL_FORWARD(void, alDistanceModel, (ALenum model), (model))
BRAWLORA_AL_FORWARD(void, alGenBuffers, (ALsizei n, ALuint* buffers), (n, buffers))
BRAWLORA_AL_FORWARD(void, alGenSources, (ALsizei n, ALuint* sources), (n, sources))
BRAWLORA_AL_FORWARD(ALenum, alGetError, (void), ())
BRAWLORA_AL_FORWARD(void, alGetSourcef, (ALuint source, ALenum param, ALfloat* value), (source, param, value))
BRAWLORA_AL_FORWARD(void, alGetSourcei, (ALuint source, ALenum param, ALint* value), (source, param, value))
BRAWLORA_AL_FORWARD(void, alSource3f, (ALuint source, ALenum param, ALfloat a, ALfloat b, ALfloat c),
                    (source, param, a, b, c))
BRAWLORA_AL_FORWARD(void, alSourcePlay, (ALuint source), (source))
BRAWLORA_AL_FORWARD(void, alSourceStop, (ALuint source), (source))
BRAWLORA_AL_FORWARD(void, alSourcef, (ALuint source, ALenum param, ALfloat value), (source, param, value))
BRAWLORA_AL_FORWARD(void, alSourcei, (ALuint source, ALenum param, ALint value), (source, param, value))
BRAWLORA_AL_FORWARD(ALCboolean, alcCloseDevice, (ALCdevice * device), (device))
BRAWLORA_AL_FORWARD(ALCcontext*, alcCreateContext, (ALCdevice * device, const ALCint* attributes), (device, attributes))
BRAWLORA_AL_FORWARD(void, alcDestroyContext, (ALCcontext * context), (context))
BRAWLORA_AL_FORWARD(const ALCchar*, alcGetString, (ALCdevice * device, ALCenum param), (device, param))
BRAWLORA_AL_FORWARD(ALCboolean, alcMakeContextCurrent, (ALCcontext * context), (context))
