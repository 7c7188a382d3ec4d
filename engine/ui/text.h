#pragma once
// A text label on the canvas: a size, a colour, an alignment inside its rectangle, an outline
// or a shadow so it reads over the sky and the ground, optional word wrapping, and links.
//
// Links are written in the text as <link="ID">shown words</link>: the label shows the words in
// `linkColor` and FindLinkAt tells which link (if any) lies under a point.
#include <string>
#include <vector>

#include "engine/render/font.h"
#include "engine/ui/widget.h"

namespace engine {

enum class VerticalAlign { Top, Middle, Bottom };

class Text : public Widget {
public:
    struct Link {
        std::string id;   // what the link stands for (a web address)
        std::string text; // the words shown
    };

    std::string text;
    float fontSize = 40;  // line height, reference units
    Color color = Color::White();
    TextAlign alignment = TextAlign::Center;
    VerticalAlign verticalAlignment = VerticalAlign::Middle;
    bool wrap = false;         // break lines at spaces to fit the width
    bool shrinkToFit = false;  // a line too wide for the rectangle draws smaller instead
    TextEffect effect;         // outline / shadow
    Color linkColor{0.45f, 0.75f, 1.0f, 1.0f};
    FontPtr font;              // none: the default font

    // The links in `text`, in order of appearance.
    std::vector<Link> links() const;
    // Index (in links()) of the link under a point of the canvas, or -1.
    int FindLinkAt(const Vec2& point) const;
    // Size the text takes at the current rectangle and font size.
    Vec2 PreferredSize() const;
    // The line height the text draws at now, reference units: fontSize scaled like the widget,
    // and shrunk to fit when asked to.
    float drawnSize() const;

    void Draw() override;

    // Common looks: a dark outline for text over the scene, a soft shadow for text on panels.
    static TextEffect Outline(float width = 3.0f, const Color& color = Color(0, 0, 0, 0.85f));
    static TextEffect Shadow(const Vec2& offset = Vec2(0, 3), const Color& color = Color(0, 0, 0, 0.45f));

private:
    struct Run {
        std::string text;
        int link = -1;
        Rect rect; // where it was laid out, canvas units
    };
    // Splits the markup into runs and places them inside the rectangle.
    std::vector<Run> LayoutRuns(float& sizeOut) const;
};

} // namespace engine
