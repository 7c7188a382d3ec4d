#pragma once
// Opens web addresses with the desktop's opener (xdg-open), started directly with an argument
// vector: no shell ever sees the address, so nothing in it can run a command. Only http and
// https addresses without spaces or control characters are handed over; anything else is refused
// with a log line. Install it with Application::SetUrlOpener.
#include <string>

namespace engine {

// Whether `url` is an address the opener hands over.
bool IsOpenableWebAddress(const std::string& url);
// Starts the opener for `url` without waiting for it; false (and a log line) when refused or
// when the opener cannot be started.
bool OpenUrlWithDesktopOpener(const char* url);

} // namespace engine
