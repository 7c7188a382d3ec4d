#pragma once
// Fonts: a TrueType face baked into a single-channel atlas on the CPU (the GL renderer uploads it
// on first use). TrueType faces are baked as signed distance fields, so one atlas draws sharp text
// at every size and outlines cost nothing extra; the built-in fallback is plain coverage. Covers
// printable ASCII and Latin-1; other characters show as '?'.
//
// Loading measures and places every glyph (layout needs no more), but a glyph's field, the
// costly part, is made the first time text using it is prepared for drawing (`PrepareGlyphs`),
// so a start-up screen pays only for the letters it shows. Each glyph keeps the atlas place it
// would have had were all made at once.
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
    // the built-in font, so text still shows. With a `cacheFile` that holds this font's fields
    // (same file: size, time and checksum; same size and field parameters; its own checksum
    // right), every glyph comes from it; any other cache file is ignored with one line and
    // written anew by SaveCache.
    static std::shared_ptr<Font> Load(const std::string& path, float pixelHeight = 48.0f,
                                      const std::string& cacheFile = "");
    // DejaVu Sans (from the content folder's fonts/, else the system's fonts-dejavu-core), loaded
    // once, through a cache file in the folder UseCacheFolder named (none by default).
    static std::shared_ptr<Font> Default();
    // Where Default keeps its cache file; set before the first Default (the program sets the user
    // data folder's "cache"; tests and tools leave it unset and keep no file).
    static void UseCacheFolder(const std::string& folder);

    // Writes every glyph's field to the cache file named at load (making the missing ones first),
    // unless they all came from it. False when there is no cache file or it cannot be written.
    bool SaveCache();
    // Whether the fields came from the cache file.
    bool fromCache() const { return fromCache_; }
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
    // One byte of coverage (or field) per texel; a glyph's texels are zero until it is prepared.
    const std::vector<std::uint8_t>& atlas() const { return atlas_; }
    // Changes whenever glyphs are added to the atlas (the renderer uploads it again then).
    std::uint64_t atlasVersion() const { return atlasVersion_; }
    const Glyph& GlyphFor(std::uint32_t codepoint) const;

    // Makes the fields of the glyphs `text` uses that are not in the atlas yet. Returns whether
    // any were added. Call before drawing `text` from the atlas.
    bool PrepareGlyphs(const std::string& text);
    // Makes every glyph's field (tools and benchmarks that want the whole atlas).
    void PrepareAllGlyphs();

    // Lays out `text` ('\n' breaks lines) at line height `size`; each line is aligned about x = 0
    // (Left: starts there, Center: centred on it, Right: ends there). Returns the block's size.
    Vec2 Layout(const std::string& text, float size, TextAlign align, std::vector<Quad>& out) const;
    // Width and height of `text` at line height `size`.
    Vec2 Measure(const std::string& text, float size) const;

private:
    struct Face; // the TrueType file and stb_truetype's view of it
    Font() = default;
    static std::vector<std::uint32_t> Decode(const std::string& utf8);
    static size_t IndexOf(std::uint32_t codepoint);
    bool Prepare(size_t index);
    bool ReadCache(const std::string& fontPath);
    std::string CacheBytes() const;

    bool builtIn_ = false;
    bool sdf_ = false;
    float lineHeight_ = 1;
    int atlasWidth_ = 1, atlasHeight_ = 1;
    std::vector<std::uint8_t> atlas_{0};
    std::uint64_t atlasVersion_ = 0;
    std::vector<Glyph> glyphs_; // codepoints kFirst..kLast
    // Per glyph: its field's place in the atlas, texels, and whether it is still to be made.
    struct Slot {
        int x = 0, y = 0, width = 0, height = 0;
        bool pending = false;
    };
    std::vector<Slot> slots_;
    std::shared_ptr<const Face> face_;
    std::string cacheFile_;
    bool fromCache_ = false;
};

using FontPtr = std::shared_ptr<Font>;

} // namespace engine
