/*
 * Gives access to the clock of the current scene. Each call looks the clock up anew through T(),
 * so a setting applies to the scene that is current at that moment, or to the shared fallback when
 * there is none.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
// The current scene's clock; a fallback before any scene exists.
TimeState& T() {
    static TimeState fallback;
    Scene* current = Scene::Current();
    return current ? current->time() : fallback;
}
}  // namespace

float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
// Kept as double and narrowed only on return, so the stored clock does not lose precision.
float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
float Time::timeScale() { return T().timeScale; }
// NaN fails the comparison, so it stops time just as zero, negative and infinite scales do.
void Time::SetTimeScale(float s) { T().timeScale = (s > 0 && std::isfinite(s)) ? s : 0.0f; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float s) { T().fixedDeltaTime = std::isfinite(s) ? std::max(s, 0.0001f) : 0.01f; }
float Time::maximumDeltaTime() { return T().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float s) {
    if (std::isnan(s)) return Log::Warning("Time: refused a maximum frame time that is not a number");
    T().maximumDeltaTime = std::max(s, 0.0001f);
}
void Time::Hold(float realSeconds) {
    // Written as a negated test so that NaN also ends the hold.
    if (!(realSeconds > 0) || !std::isfinite(realSeconds)) {
        T().holdSeconds = 0;
        return;
    }
    // With 0.2 s left, Hold(0.1f) leaves 0.2 and Hold(0.5f) gives 0.5.
    T().holdSeconds = std::max(T().holdSeconds, realSeconds);
}
float Time::heldSeconds() { return T().holdSeconds; }
unsigned long long Time::frameCount() { return T().frameCount; }
bool Time::inFixedStep() { return T().inFixedStep; }

}  // namespace engine
