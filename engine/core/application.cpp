/*
 * Keeps process-wide settings and requests in variables private to this source file, so the static
 * calls share one state without an instance. Quitting only raises a flag, which stays up until it
 * is cleared. An opener has to be installed before OpenURL can launch an address.
 */
#include "engine/core/application.h"

#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {
int g_targetFrameRate = -1;
bool g_quit = false;
bool g_fileAccess = true;
Application::UrlOpener g_urlOpener = nullptr;
}  // namespace

int Application::targetFrameRate() { return g_targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { g_targetFrameRate = fps; }
void Application::Quit() { g_quit = true; }
bool Application::quitRequested() { return g_quit; }
void Application::ClearQuitRequest() { g_quit = false; }
void Application::SetUrlOpener(UrlOpener opener) { g_urlOpener = opener; }
bool Application::OpenURL(const char* url) {
    if (!url) return false;
    const std::string u(url);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (u.rfind("http://", 0) != 0 && u.rfind("https://", 0) != 0) {
        Log::Warning("Refusing to open a non-web address: " + u);
        return false;
    }
    if (!g_urlOpener) {
        Log::Info("Would open " + u);
        return false;
    }
    return g_urlOpener(url);
}
bool Application::fileAccessSupported() { return g_fileAccess; }
void Application::SetFileAccessSupported(bool s) { g_fileAccess = s; }

}  // namespace engine
