// The reference canvas and its scale as the screen changes.
#include <gtest/gtest.h>

#include "engine/render/screen.h"

using namespace engine;

// Screen keeps its size and match setting in static state that outlives a test, so the last two
// lines set both again for whatever runs next.
TEST(Screen, ReferenceCanvasFollowsTheScreen) {
    Screen::SetSize(1280, 720);
    EXPECT_NEAR(Screen::referenceScale(), 1280.0f / 1920.0f, 1e-5f);
    const Vec2 r = Screen::ScreenToReference(Vec2(640, 360));
    EXPECT_NEAR(r.x, 960, 1e-3f);
    EXPECT_NEAR(r.y, 540, 1e-3f);
    // On a square screen the two axes disagree, 1000/1920 against 1000/1080, so the match setting
    // decides: 1 holds the reference height at 1080, 0 holds the width at 1920.
    Screen::SetSize(1000, 1000);
    Screen::SetMatchWidthOrHeight(1);
    EXPECT_NEAR(Screen::referenceSize().y, 1080, 1e-2f);
    Screen::SetMatchWidthOrHeight(0);
    EXPECT_NEAR(Screen::referenceSize().x, 1920, 1e-2f);
    Screen::SetMatchWidthOrHeight(0.5f);
    Screen::SetSize(1920, 1080);
}
