#pragma once
// Fonts: a TrueType face baked into a single-channel atlas on the CPU (the GL renderer uploads it
// on first use). TrueType faces are baked as signed distance fields, so one atlas draws sharp text
// at every size and outlines cost nothing extra; the built-in fallback is plain coverage. Covers
// printable ASCII and Latin-1; other characters show as '?'.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

class Font {
public:
    struct Glyph {
        Vec2 uv0, uv1;     // atlas corners
        Vec2 offset, size; // pixels, offset from the pen to the top left, measured from the line top
        float advance = 0; // pixels
    };
    // One glyph placed by Layout, in text units (line height = `size`), x right, y down from the
    // top of the first line.
    struct Quad {
        Vec2 p0, p1, uv0, uv1;
    };

    // Bakes the TrueType file at `path`. A missing or unreadable file logs one error and returns
    // the built-in font, so text still shows.
    static std::shared_ptr<Font> Load(const std::string& path, float pixelHeight = 48.0f);
    // DejaVu Sans (from the content folder's fonts/, else the system's fonts-dejavu-core), loaded once.
    static std::shared_ptr<Font> Default();
    // A small blocky font that needs no file.
    static std::shared_ptr<Font> BuiltIn();

    bool builtIn() const { return builtIn_; }
    // The atlas holds distance fields (value 0.5 on the glyph outline) rather than coverage.
    bool sdf() const { return sdf_; }
    // The field value at which to cut for an outline `outlineUnits` wide around text drawn at line
    // height `size` (0.5 is the glyph's own edge; the widest outline the field holds is about a
    // sixth of the line height).
    float EdgeFor(float outlineUnits, float size) const;
    float lineHeight() const { return lineHeight_; } // pixels
    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }
    const std::vector<std::uint8_t>& atlas() const { return atlas_; } // one byte of coverage per texel
    const Glyph& GlyphFor(std::uint32_t codepoint) const;

    // Lays out `text` ('\n' breaks lines) at line height `size`; each line is aligned about x = 0
    // (Left: starts there, Center: centred on it, Right: ends there). Returns the block's size.
    Vec2 Layout(const std::string& text, float size, TextAlign align, std::vector<Quad>& out) const;
    // Width and height of `text` at line height `size`.
    Vec2 Measure(const std::string& text, float size) const;

private:
    Font() = default;
    static std::vector<std::uint32_t> Decode(const std::string& utf8);

    bool builtIn_ = false;
    bool sdf_ = false;
    float lineHeight_ = 1;
    int atlasWidth_ = 1, atlasHeight_ = 1;
    std::vector<std::uint8_t> atlas_{0};
    std::vector<Glyph> glyphs_; // codepoints kFirst..kLast
};

using FontPtr = std::shared_ptr<Font>;

} // namespace engine
