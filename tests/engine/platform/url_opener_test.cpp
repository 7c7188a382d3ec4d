// The desktop opener takes only plain web addresses; everything else is refused before any
// program starts.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/url_opener.h"

using namespace engine;

TEST(UrlOpener, OnlyPlainHttpAndHttpsAddressesAreHandedOver) {
    const std::pair<const char*, bool> cases[] = {
        {"https://www.brawlora.com/privacy", true},
        {"http://example.org/a?b=c&d=e#f", true},
        {"https://", false},                     // a scheme and nothing else
        {"HTTPS://example.org", false},          // as the engine's check: lower-case schemes only
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"-https://example.org", false},         // never an option to the opener
        {"https://example.org/a b", false},      // spaces and control characters
        {"https://example.org/\n--help", false},
        {"", false},
    };
    for (auto [url, openable] : cases) EXPECT_EQ(IsOpenableWebAddress(url), openable) << url;

    LogCapture log;
    EXPECT_FALSE(OpenUrlWithDesktopOpener("file:///etc/passwd"));
    EXPECT_FALSE(OpenUrlWithDesktopOpener(nullptr));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2) << "each refusal is logged";
}
