#pragma once
// Game time of the current scene. Scaled values follow `timeScale`; unscaled ones do not.
// Inside fixed steps `deltaTime` is `fixedDeltaTime`.

namespace engine {

struct TimeState {
    float deltaTime = 0;          // scaled frame time (fixedDeltaTime inside fixed steps)
    float unscaledDeltaTime = 0;
    double time = 0;              // scaled time at the start of this frame
    double unscaledTime = 0;
    double fixedTime = 0;         // scaled time of the current or last fixed step
    float timeScale = 1;
    float fixedDeltaTime = 0.01f;
    float holdSeconds = 0;        // real seconds left during which scaled time stands still (Hold)
    float maximumDeltaTime = 1.0f / 3.0f; // a longer frame is cut to this
    unsigned long long frameCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static float fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale); // negative values are taken as 0
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds); // at least 0.0001 s
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    // Stops scaled time for `realSeconds` of real time from the next frame on, whatever the time
    // scale (a hit-stop): frames still run, with a scaled frame time of 0. A running hold is
    // lengthened to `realSeconds` when that is longer, never shortened; 0 or less (or not finite)
    // ends it.
    static void Hold(float realSeconds);
    static float heldSeconds();
    static unsigned long long frameCount();
    static bool inFixedStep();
};

// Application-wide settings and requests the platform loop honours.
class Application {
public:
    // Frames per second the windowed loop aims for; -1 means the display's rate.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    // Asks the running loop to stop after this frame.
    static void Quit();
    static bool quitRequested();
    static void ClearQuitRequest();
    // Opens a web address in the system browser; only http and https addresses are opened.
    // Returns false when refused or when no opener is installed (headless).
    static bool OpenURL(const char* url);
    using UrlOpener = bool (*)(const char* url);
    static void SetUrlOpener(UrlOpener opener);
    // Whether the game may read and write files (false emulates a platform without file access).
    static bool fileAccessSupported();
    static void SetFileAccessSupported(bool supported);
};

} // namespace engine
