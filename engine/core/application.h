#pragma once

namespace engine {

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

}  // namespace engine
