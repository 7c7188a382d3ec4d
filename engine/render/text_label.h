#pragma once
// A 3D text label: text laid out in its object's x-y plane (x right, y up), readable from a camera
// looking along the object's +z, so it faces whichever way its object is turned.
#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/render/font.h"

namespace engine {

class TextLabel : public Component {
public:
    std::string text;
    Color color = Color::White();
    float characterSize = 0.5f; // line height in metres (times the object's scale)
    // The smallest line height on screen, in pixels: a label further away or on a smaller screen
    // is drawn larger about its origin rather than smaller than this.
    float minPixelHeight = 14.0f;
    TextAlign alignment = TextAlign::Center;
    // Vertically the block is centred on the object's origin.
    FontPtr font; // none: the default font

    FontPtr ResolvedFont() const { return font ? font : Font::Default(); }

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
