// The one place stb_truetype is compiled.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#include <stb/stb_easy_font.h>

#include "engine/render/font.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace engine {

namespace {
constexpr std::uint32_t kFirst = 32, kLast = 255;
constexpr std::uint32_t kCount = kLast - kFirst + 1;
constexpr float kDefaultPixelHeight = 48.0f;
constexpr int kSdfPadding = 8;           // texels of field kept around each glyph
constexpr float kDistanceScale = 16.0f;  // texel value per baked pixel of distance (128/kSdfPadding)

// The glyph cache file: a header naming the font file and every parameter the fields depend on,
// then the whole atlas. Bump the version whenever the fields would come out differently.
constexpr char kCacheMagic[8] = {'B', 'R', 'W', 'L', 'S', 'D', 'F', '\n'};
constexpr std::uint32_t kCacheVersion = 1;
struct CacheHeader {
    char magic[8];
    std::uint32_t version;
    std::uint32_t first, last;           // codepoints covered
    std::int32_t padding;                // kSdfPadding
    float distanceScale, pixelHeight;
    std::int32_t atlasWidth, atlasHeight;
    std::uint64_t fontBytes;             // the font file's size,
    std::int64_t fontTime;               // its modification time (file clock ticks)
    std::uint64_t fontChecksum;          // and the checksum of its bytes
    std::uint64_t atlasChecksum;         // of the atlas that follows
};
static_assert(sizeof(CacheHeader) == 72, "the header has no padding bytes, so it compares as bytes");

// FNV-1a over 64-bit words (the tail byte by byte): quick enough for a megabyte at start-up.
std::uint64_t Checksum(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint64_t h = 14695981039346656037ull;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * 1099511628211ull;
    }
    for (; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

std::string& CacheFolder() {
    static std::string folder;
    return folder;
}

std::int64_t FileTime(const std::string& path) {
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(path, ec);
    return ec ? 0 : static_cast<std::int64_t>(time.time_since_epoch().count());
}
} // namespace

float Font::EdgeFor(float outlineUnits, float size) const {
    // Distance from the outline in baked pixels, as a fraction of the texel range.
    const float bakedPixels = outlineUnits * lineHeight_ / std::max(size, 1e-3f);
    return std::clamp(0.5f - bakedPixels * kDistanceScale / 255.0f, 0.02f, 0.5f);
}

struct Font::Face {
    std::string bytes; // the file; `info` points into it
    stbtt_fontinfo info{};
    float scale = 1;   // font units to baked pixels
    float pixelHeight = 0;
    std::int64_t fileTime = 0;
};

std::shared_ptr<Font> Font::Load(const std::string& path, float pixelHeight, const std::string& cacheFile) {
    auto face = std::make_shared<Face>();
    auto bytes = ReadFile(path);
    if (bytes) face->bytes = std::move(*bytes);
    const auto* data = reinterpret_cast<const unsigned char*>(face->bytes.data());
    if (!bytes || !stbtt_InitFont(&face->info, data, stbtt_GetFontOffsetForIndex(data, 0))) {
        Log::Error("Font: cannot read font \"" + path + "\"; using the built-in font");
        return BuiltIn();
    }
    // Each glyph is stored as a signed distance field: texel value 128 on the outline, rising
    // inside and falling outside by kDistanceScale per pixel of the baked size. The renderer cuts
    // it at any size with a smooth edge one screen pixel wide, so text stays sharp from small
    // labels to titles, and an outline is the same field cut further out.
    std::shared_ptr<Font> font(new Font());
    font->sdf_ = true;
    font->atlasWidth_ = 1024;
    font->atlasHeight_ = 1024;
    font->atlas_.assign(static_cast<size_t>(font->atlasWidth_) * font->atlasHeight_, 0);
    const stbtt_fontinfo& info = face->info;
    face->scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    face->pixelHeight = pixelHeight;
    face->fileTime = FileTime(path);
    const float scale = face->scale;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float ascentPx = static_cast<float>(ascent) * scale;
    font->lineHeight_ = static_cast<float>(ascent - descent + gap) * scale;
    const float iw = 1.0f / static_cast<float>(font->atlasWidth_), ih = 1.0f / static_cast<float>(font->atlasHeight_);
    int penX = 1, penY = 1, rowHeight = 0, placed = 0;
    for (std::uint32_t c = kFirst; c <= kLast; ++c) {
        Glyph g;
        Slot slot;
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, static_cast<int>(c), &advance, &bearing);
        g.advance = static_cast<float>(advance) * scale;
        // The field's box, as stbtt_GetCodepointSDF will make it: the glyph's pixel box grown by
        // the padding on every side (an empty box has no field).
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBoxSubpixel(&info, static_cast<int>(c), scale, scale, 0, 0, &x0, &y0, &x1, &y1);
        if (x0 != x1 && y0 != y1) {
            const int w = x1 - x0 + 2 * kSdfPadding, h = y1 - y0 + 2 * kSdfPadding;
            const int xoff = x0 - kSdfPadding, yoff = y0 - kSdfPadding;
            if (penX + w + 1 > font->atlasWidth_) {
                penX = 1;
                penY += rowHeight + 1;
                rowHeight = 0;
            }
            if (penY + h + 1 <= font->atlasHeight_) {
                g.uv0 = Vec2(static_cast<float>(penX) * iw, static_cast<float>(penY) * ih);
                g.uv1 = Vec2(static_cast<float>(penX + w) * iw, static_cast<float>(penY + h) * ih);
                g.offset = Vec2(static_cast<float>(xoff), static_cast<float>(yoff) + ascentPx);
                g.size = Vec2(static_cast<float>(w), static_cast<float>(h));
                slot = {penX, penY, w, h, true};
                penX += w + 1;
                rowHeight = std::max(rowHeight, h);
                ++placed;
            }
        }
        font->glyphs_.push_back(g);
        font->slots_.push_back(slot);
    }
    if (placed == 0) {
        Log::Error("Font: \"" + path + "\" holds no usable glyphs; using the built-in font");
        return BuiltIn();
    }
    font->face_ = std::move(face);
    font->cacheFile_ = cacheFile;
    if (!cacheFile.empty()) font->fromCache_ = font->ReadCache(path);
    return font;
}

// The cache header of this font, all but the atlas's checksum.
static CacheHeader HeaderOf(const Font& font, const std::string& fontBytes, std::int64_t fontTime, float pixelHeight) {
    CacheHeader h{};
    std::memcpy(h.magic, kCacheMagic, sizeof h.magic);
    h.version = kCacheVersion;
    h.first = kFirst;
    h.last = kLast;
    h.padding = kSdfPadding;
    h.distanceScale = kDistanceScale;
    h.pixelHeight = pixelHeight;
    h.atlasWidth = font.atlasWidth();
    h.atlasHeight = font.atlasHeight();
    h.fontBytes = fontBytes.size();
    h.fontTime = fontTime;
    h.fontChecksum = Checksum(fontBytes.data(), fontBytes.size());
    return h;
}

std::string Font::CacheBytes() const {
    CacheHeader h = HeaderOf(*this, face_->bytes, face_->fileTime, face_->pixelHeight);
    h.atlasChecksum = Checksum(atlas_.data(), atlas_.size());
    std::string bytes(sizeof h + atlas_.size(), '\0');
    std::memcpy(bytes.data(), &h, sizeof h);
    std::memcpy(bytes.data() + sizeof h, atlas_.data(), atlas_.size());
    return bytes;
}

bool Font::ReadCache(const std::string& fontPath) {
    if (!FileExists(cacheFile_)) return false;
    const auto bytes = ReadFile(cacheFile_, sizeof(CacheHeader) + atlas_.size());
    // Everything the header names must be this font's, and the atlas must be whole and unchanged.
    const CacheHeader want = HeaderOf(*this, face_->bytes, face_->fileTime, face_->pixelHeight);
    CacheHeader got{};
    bool usable = bytes && bytes->size() == sizeof got + atlas_.size();
    if (usable) {
        std::memcpy(&got, bytes->data(), sizeof got);
        usable = std::memcmp(&got, &want, offsetof(CacheHeader, atlasChecksum)) == 0 &&
                 Checksum(bytes->data() + sizeof got, atlas_.size()) == got.atlasChecksum;
    }
    if (!usable) {
        Log::Info("Font: glyph cache \"" + cacheFile_ + "\" is not that of \"" + fontPath +
                  "\" or is damaged; the glyphs are made again");
        return false;
    }
    std::memcpy(atlas_.data(), bytes->data() + sizeof got, atlas_.size());
    for (Slot& slot : slots_) slot.pending = false;
    ++atlasVersion_;
    return true;
}

bool Font::SaveCache() {
    if (!face_ || cacheFile_.empty()) return false;
    if (fromCache_) return true;
    PrepareAllGlyphs();
    std::string error;
    if (!WriteFileAtomic(cacheFile_, CacheBytes(), &error)) {
        Log::Warning("Font: cannot write the glyph cache \"" + cacheFile_ + "\": " + error);
        return false;
    }
    fromCache_ = true;
    return true;
}

void Font::UseCacheFolder(const std::string& folder) { CacheFolder() = folder; }

bool Font::Prepare(size_t index) {
    Slot& slot = slots_[index];
    if (!slot.pending) return false;
    slot.pending = false;
    const std::uint32_t c = kFirst + static_cast<std::uint32_t>(index);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* field = stbtt_GetCodepointSDF(&face_->info, face_->scale, static_cast<int>(c), kSdfPadding, 128,
                                                 kDistanceScale, &w, &h, &xoff, &yoff);
    if (!field) return false;
    // The box was measured at load; a field of another size would not fit its place.
    if (w == slot.width && h == slot.height)
        for (int y = 0; y < h; ++y)
            std::copy_n(field + static_cast<size_t>(y) * w, w,
                        atlas_.begin() + static_cast<std::ptrdiff_t>((slot.y + y) * atlasWidth_ + slot.x));
    stbtt_FreeSDF(field, nullptr);
    return true;
}

bool Font::PrepareGlyphs(const std::string& text) {
    if (!face_) return false;
    bool added = false;
    for (const std::uint32_t c : Decode(text)) added |= Prepare(IndexOf(c));
    if (added) ++atlasVersion_;
    return added;
}

void Font::PrepareAllGlyphs() {
    if (!face_) return;
    bool added = false;
    for (size_t i = 0; i < slots_.size(); ++i) added |= Prepare(i);
    if (added) ++atlasVersion_;
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font = [] {
        for (const std::string& path : {Paths::ContentDir() + "/fonts/DejaVuSans.ttf",
                                        std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")})
            if (FileExists(path))
                return Load(path, kDefaultPixelHeight,
                            CacheFolder().empty() ? "" : CacheFolder() + "/DejaVuSans-48.glyphs");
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
                    for (int x = static_cast<int>(x0 * kScale); x < static_cast<int>(x1 * kScale) && x < kCellW - 2;
                         ++x)
                        f->atlas_[static_cast<size_t>(cy + y + 1) * f->atlasWidth_ + cx + x + 1] = 255;
            }
            Glyph g;
            g.uv0 = Vec2(static_cast<float>(cx) / f->atlasWidth_, static_cast<float>(cy) / f->atlasHeight_);
            g.uv1 = Vec2(static_cast<float>(cx + kCellW) / f->atlasWidth_,
                         static_cast<float>(cy + kCellH) / f->atlasHeight_);
            g.offset = Vec2(-1, 2);
            g.size = Vec2(kCellW, kCellH);
            g.advance = static_cast<float>(stb_easy_font_width(text) * kScale);
            f->glyphs_.push_back(g);
        }
        return f;
    }();
    return font;
}

size_t Font::IndexOf(std::uint32_t codepoint) {
    if (codepoint < kFirst || codepoint > kLast || (codepoint >= 127 && codepoint < 160)) codepoint = '?';
    return codepoint - kFirst;
}

const Font::Glyph& Font::GlyphFor(std::uint32_t codepoint) const { return glyphs_[IndexOf(codepoint)]; }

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
