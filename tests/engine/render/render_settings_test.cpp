// The render settings' environment: the ambient light follows the sky only when refreshed.
#include <gtest/gtest.h>

#include "engine/render/material.h"

using namespace engine;

TEST(RenderSettings, AmbientChangesOnlyWhenRefreshed) {
    RenderSettings::Reset();
    SkyMaterial sky;
    sky.top = Color(1, 0, 0);
    RenderSettings::SetSky(sky);
    EXPECT_NE(RenderSettings::ambientSky(), Color(1, 0, 0));
    RenderSettings::UpdateEnvironment();
    EXPECT_EQ(RenderSettings::ambientSky(), Color(1, 0, 0));
    RenderSettings::Reset();
}
