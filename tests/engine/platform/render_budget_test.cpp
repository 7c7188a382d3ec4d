// The render quality's budget: how finely the browser's canvas and the native window draw.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/platform/render_budget.h"

using namespace engine;

TEST(RenderBudget, EachQualityPicksTheScaleAndMultisamplingItsRuleSays) {
    struct Case {
        const char* name;
        RenderQuality quality;
        double ratio, width, height;
        double scale;
        int samples;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"auto, desktop 720p", RenderQuality::Auto, 1, 1280, 720, 1, 4},
        {"auto, desktop full HD: at the budget", RenderQuality::Auto, 1, 1920, 1080, 1, 4},
        {"auto, desktop at a long phone's pixels: over it", RenderQuality::Auto, 1, 2340, 1080, 1, 0},
        {"auto, 4K at ratio 1: never below a pixel per logical pixel", RenderQuality::Auto, 1, 3840, 2160, 1, 0},
        {"auto, phone at ratio 3: two pixels per CSS pixel", RenderQuality::Auto, 3, 844, 390, 2, 0},
        {"auto, 720p window at ratio 2: the full-HD budget", RenderQuality::Auto, 2, 1280, 720, 1.5, 0},
        {"auto, small window at ratio 1.25", RenderQuality::Auto, 1.25, 800, 600, 1.25, 4},
        {"high, phone at ratio 3", RenderQuality::High, 3, 844, 390, 3, 4},
        {"high, ratio 4 is held to 3", RenderQuality::High, 4, 844, 390, 3, 4},
        {"high, desktop at a long phone's pixels", RenderQuality::High, 1, 2340, 1080, 1, 4},
        {"low, phone at ratio 3", RenderQuality::Low, 3, 844, 390, 1, 0},
        {"low, ratio below 1 keeps it", RenderQuality::Low, 0.5, 1280, 720, 0.5, 0},
        {"auto, a ratio of 0 reads as 1", RenderQuality::Auto, 0, 1280, 720, 1, 4},
        {"auto, a ratio that is not a number reads as 1", RenderQuality::Auto, nan, 1280, 720, 1, 4},
        {"auto, an empty window", RenderQuality::Auto, 1, 0, 0, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderBudget b = BudgetFor(c.quality, c.ratio, c.width, c.height);
        EXPECT_NEAR(b.scale, c.scale, 1e-9);
        EXPECT_EQ(b.samples, c.samples);
    }
    // The phone's canvas the browser test measures: 844 CSS pixels wide.
    EXPECT_EQ(std::lround(844 * BudgetFor(RenderQuality::Auto, 3, 844, 390).scale), 1688);
}
