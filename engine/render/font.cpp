// The one place stb_truetype is compiled.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#include <stb/stb_easy_font.h>

#include "engine/render/font.h"

#include <algorithm>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace engine {

namespace {
constexpr std::uint32_t kFirst = 32, kLast = 255;
constexpr std::uint32_t kCount = kLast - kFirst + 1;
} // namespace

std::shared_ptr<Font> Font::Load(const std::string& path, float pixelHeight) {
    const auto bytes = ReadFile(path);
    stbtt_fontinfo info;
    if (!bytes || !stbtt_InitFont(&info, reinterpret_cast<const unsigned char*>(bytes->data()),
                                  stbtt_GetFontOffsetForIndex(reinterpret_cast<const unsigned char*>(bytes->data()), 0))) {
        Log::Error("Font: cannot read font \"" + path + "\"; using the built-in font");
        return BuiltIn();
    }
    std::shared_ptr<Font> font(new Font());
    font->atlasWidth_ = 1024;
    font->atlasHeight_ = 512;
    font->atlas_.assign(static_cast<size_t>(font->atlasWidth_) * font->atlasHeight_, 0);
    std::vector<stbtt_bakedchar> baked(kCount);
    const int fit = stbtt_BakeFontBitmap(reinterpret_cast<const unsigned char*>(bytes->data()), 0, pixelHeight,
                                         font->atlas_.data(), font->atlasWidth_, font->atlasHeight_,
                                         static_cast<int>(kFirst), static_cast<int>(kCount), baked.data());
    if (fit == 0) {
        Log::Error("Font: \"" + path + "\" holds no usable glyphs; using the built-in font");
        return BuiltIn();
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    const float ascentPx = static_cast<float>(ascent) * scale;
    font->lineHeight_ = static_cast<float>(ascent - descent + gap) * scale;
    const float iw = 1.0f / static_cast<float>(font->atlasWidth_), ih = 1.0f / static_cast<float>(font->atlasHeight_);
    for (const stbtt_bakedchar& b : baked) {
        Glyph g;
        g.uv0 = Vec2(b.x0 * iw, b.y0 * ih);
        g.uv1 = Vec2(b.x1 * iw, b.y1 * ih);
        g.offset = Vec2(b.xoff, b.yoff + ascentPx);
        g.size = Vec2(b.x1 - b.x0, b.y1 - b.y0);
        g.advance = b.xadvance;
        font->glyphs_.push_back(g);
    }
    return font;
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font = [] {
        for (const std::string& path : {Paths::ContentDir() + "/fonts/DejaVuSans.ttf",
                                        std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")})
            if (FileExists(path)) return Load(path);
        Log::Error("Font: DejaVuSans.ttf not found; using the built-in font");
        return BuiltIn();
    }();
    return font;
}

std::shared_ptr<Font> Font::BuiltIn() {
    // stb_easy_font draws ASCII as axis-aligned quads on a grid about 12 units high; each glyph
    // is rasterised at 4 texels per unit into a cell of the atlas.
    static std::shared_ptr<Font> font = [] {
        constexpr int kScale = 4, kCellW = 48, kCellH = 56, kPerRow = 16;
        std::shared_ptr<Font> f(new Font());
        f->builtIn_ = true;
        f->atlasWidth_ = kCellW * kPerRow;
        f->atlasHeight_ = kCellH * static_cast<int>((kCount + kPerRow - 1) / kPerRow);
        f->atlas_.assign(static_cast<size_t>(f->atlasWidth_) * f->atlasHeight_, 0);
        f->lineHeight_ = 12.0f * kScale;
        std::vector<char> buffer(16 * 1024);
        for (std::uint32_t c = kFirst; c <= kLast; ++c) {
            const int index = static_cast<int>(c - kFirst);
            const int cx = (index % kPerRow) * kCellW, cy = (index / kPerRow) * kCellH;
            char text[2] = {c < 127 ? static_cast<char>(c) : '?', 0};
            const int quads = stb_easy_font_print(0, 0, text, nullptr, buffer.data(), static_cast<int>(buffer.size()));
            const float* v = reinterpret_cast<const float*>(buffer.data());
            for (int q = 0; q < quads; ++q) {
                // Four vertices of 16 bytes (x, y, z, colour); corners 0 and 2 span the quad.
                const float x0 = v[q * 16 + 0], y0 = v[q * 16 + 1], x1 = v[q * 16 + 8], y1 = v[q * 16 + 9];
                for (int y = static_cast<int>(y0 * kScale); y < static_cast<int>(y1 * kScale) && y < kCellH - 2; ++y)
                    for (int x = static_cast<int>(x0 * kScale); x < static_cast<int>(x1 * kScale) && x < kCellW - 2; ++x)
                        f->atlas_[static_cast<size_t>(cy + y + 1) * f->atlasWidth_ + cx + x + 1] = 255;
            }
            Glyph g;
            g.uv0 = Vec2(static_cast<float>(cx) / f->atlasWidth_, static_cast<float>(cy) / f->atlasHeight_);
            g.uv1 = Vec2(static_cast<float>(cx + kCellW) / f->atlasWidth_, static_cast<float>(cy + kCellH) / f->atlasHeight_);
            g.offset = Vec2(-1, 2);
            g.size = Vec2(kCellW, kCellH);
            g.advance = static_cast<float>(stb_easy_font_width(text) * kScale);
            f->glyphs_.push_back(g);
        }
        return f;
    }();
    return font;
}

const Font::Glyph& Font::GlyphFor(std::uint32_t codepoint) const {
    if (codepoint < kFirst || codepoint > kLast || (codepoint >= 127 && codepoint < 160)) codepoint = '?';
    return glyphs_[codepoint - kFirst];
}

std::vector<std::uint32_t> Font::Decode(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back('?');
            ++i;
            continue;
        }
        std::uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : '?');
        i += ok ? extra + 1 : 1;
    }
    return out;
}

Vec2 Font::Layout(const std::string& text, float size, TextAlign align, std::vector<Quad>& out) const {
    const float k = size / lineHeight_;
    const std::vector<std::uint32_t> cps = Decode(text);
    float widest = 0;
    int lines = 0;
    size_t start = 0;
    while (start <= cps.size()) {
        size_t end = start;
        while (end < cps.size() && cps[end] != '\n') ++end;
        float width = 0;
        for (size_t i = start; i < end; ++i) width += GlyphFor(cps[i]).advance * k;
        const float x0 = align == TextAlign::Left ? 0 : align == TextAlign::Center ? -width * 0.5f : -width;
        float pen = x0;
        const float top = static_cast<float>(lines) * size;
        for (size_t i = start; i < end; ++i) {
            const Glyph& g = GlyphFor(cps[i]);
            if (cps[i] != ' ') {
                const Vec2 p0(pen + g.offset.x * k, top + g.offset.y * k);
                out.push_back({p0, p0 + g.size * k, g.uv0, g.uv1});
            }
            pen += g.advance * k;
        }
        widest = std::max(widest, width);
        ++lines;
        if (end >= cps.size()) break;
        start = end + 1;
    }
    return Vec2(widest, static_cast<float>(lines) * size);
}

Vec2 Font::Measure(const std::string& text, float size) const {
    std::vector<Quad> scratch;
    return Layout(text, size, TextAlign::Left, scratch);
}

} // namespace engine
