#pragma once
// An image: a flat colour or a picture, optionally with rounded corners, filled from the left up
// to `fillAmount` (health bars, progress, cool-downs).
#include "engine/render/texture.h"
#include "engine/ui/widget.h"

namespace engine {

class Image : public Widget {
public:
    Color color = Color::White();
    TexturePtr texture;         // none: the flat colour
    float fillAmount = 1.0f;    // 0..1 of the width, from the left
    float cornerRadius = 0;     // reference units (flat colour only)
    bool preserveAspect = false; // the picture keeps its proportions, centred in the rectangle
    Color borderColor = Color::Clear();
    float borderWidth = 0;      // reference units, drawn inside the rectangle

    void Draw() override;

protected:
    // Draws the image in `r` with `tint` (buttons pass their state's tint).
    void DrawImage(const Rect& r, const Color& tint) const;
};

} // namespace engine
