// Fonts: the built-in fallback, layout and measuring, glyph fields made on demand, the glyph cache.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/render/texture.h"

using namespace engine;

TEST(Fallbacks, MissingFontAndImageLogOneErrorAndStillWork) {
    // The capture is set up before either load, so the two errors counted below are one for each
    // missing file.
    LogCapture log;
    FontPtr font = Font::Load("/nonexistent/font.ttf");
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->builtIn());
    EXPECT_GT(font->Measure("Hello", 10).x, 0);
    TexturePtr tex = Texture::Load("/nonexistent/picture.png");
    // The fallback is the shared white texture itself, compared by pointer, not a copy that looks
    // like it.
    EXPECT_EQ(tex, Texture::White());
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains("/nonexistent/font.ttf"));
    EXPECT_TRUE(log.Contains("/nonexistent/picture.png"));
}

TEST(Font, LayoutAlignsLinesAndMeasuresBlocks) {
    FontPtr font = Font::Default();
    const Vec2 one = font->Measure("AB", 20);
    const Vec2 two = font->Measure("AB\nAB", 20);
    // Height is lines times line height with no extra gap, while width is that of the widest line,
    // not the sum.
    EXPECT_NEAR(two.y, 2 * one.y, 1e-4f);
    EXPECT_NEAR(two.x, one.x, 1e-4f);
    std::vector<Font::Quad> quads;
    font->Layout("AB", 20, TextAlign::Center, quads);
    ASSERT_EQ(quads.size(), 2u);
    // Centred text has x = 0 at its middle, so the first glyph starts left of it and the last ends
    // right of it.
    EXPECT_LT(quads[0].p0.x, 0);
    EXPECT_GT(quads[1].p1.x, 0);
    quads.clear();
    // Five characters give four quads: a, b, the two-byte \xC3\xA9 as one glyph, and '?' for the
    // stray \xFF.
    font->Layout("a b\xC3\xA9\xFF", 20, TextAlign::Left, quads);  // space draws nothing; bad UTF-8 shows '?'
    EXPECT_EQ(quads.size(), 4u);
}

namespace {
// Whether any texel of `glyph`'s place in the atlas is set.
bool Inked(const Font& font, const Font::Glyph& glyph) {
    // The glyph's uv corners are fractions of the atlas; multiplied by its size they give texels.
    // The end corner is left out of the loops, so a glyph with an empty rectangle counts as not
    // inked.
    const int x0 = static_cast<int>(glyph.uv0.x * font.atlasWidth()),
              x1 = static_cast<int>(glyph.uv1.x * font.atlasWidth());
    const int y0 = static_cast<int>(glyph.uv0.y * font.atlasHeight()),
              y1 = static_cast<int>(glyph.uv1.y * font.atlasHeight());
    // The atlas holds one value per texel, row after row, so a texel is found at y * width + x.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (font.atlas()[static_cast<size_t>(y) * font.atlasWidth() + x]) return true;
    return false;
}
}  // namespace

// Needs DejaVuSans.ttf installed at this path; the sdf check ends the test early if the font
// loaded has no distance fields.
TEST(Font, GlyphFieldsAreMadeWhenFirstPreparedAndEndAsTheWholeAtlasWouldBe) {
    const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    FontPtr font = Font::Load(path);
    ASSERT_TRUE(font->sdf());
    // Layout and measuring need no field.
    const Vec2 before = font->Measure("Brawl", 30);
    // The glyph already has its place in the atlas, but the texels there are still blank.
    EXPECT_FALSE(Inked(*font, font->GlyphFor('B')));
    const std::uint64_t version = font->atlasVersion();

    // Only the letters in the string are made, so 'w' stays blank below although it was measured
    // earlier. The version rises because the atlas changed.
    EXPECT_TRUE(font->PrepareGlyphs("Bra"));
    EXPECT_GT(font->atlasVersion(), version);
    EXPECT_TRUE(Inked(*font, font->GlyphFor('B')));
    EXPECT_TRUE(Inked(*font, font->GlyphFor('a')));
    EXPECT_FALSE(Inked(*font, font->GlyphFor('w')));
    EXPECT_EQ(font->Measure("Brawl", 30), before);

    // Nothing new: the atlas (and what the renderer uploaded) stays.
    const std::uint64_t prepared = font->atlasVersion();
    // The same three letters in another order, with a repeat and spaces: none needs a new field,
    // so the call returns false and the version stays.
    EXPECT_FALSE(font->PrepareGlyphs("aBr  a"));
    EXPECT_EQ(font->atlasVersion(), prepared);

    // Made in pieces, in any order, the atlas is the one made all at once.
    font->PrepareGlyphs("wl\xC3\xA9?");
    // Fills in whatever the two partial calls left out. The comparison below holds only if a
    // glyph's place and texels do not depend on when it was made.
    font->PrepareAllGlyphs();
    FontPtr whole = Font::Load(path);
    whole->PrepareAllGlyphs();
    EXPECT_TRUE(font->atlas() == whole->atlas());
    // With everything made, neither a known letter nor a control character leaves work to do. The
    // space after \x01 also ends the hex escape, which would otherwise take in the 'a'.
    EXPECT_FALSE(font->PrepareGlyphs("\xC3\xBF\x01 any"));
}

namespace {
namespace fs = std::filesystem;

// A copy of the font in a folder of its own, and the cache file beside it.
class FontCache : public ::testing::Test {
protected:
    // The process id keeps runs at the same time apart, and removing the folder first clears what
    // an interrupted run may have left. The "cache" subfolder is not created here, so saving has
    // to make it.
    void SetUp() override {
        folder = fs::temp_directory_path() / ("brawlora-font-cache-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fontPath = (folder / "Face.ttf").string();
        cachePath = (folder / "cache" / "Face-48.glyphs").string();
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fontPath);
    }
    void TearDown() override { fs::remove_all(folder); }
    // A file that cannot be read comes back as an empty string, not as a failure.
    static std::string Read(const std::string& path) { return ReadFile(path).value_or(""); }
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but runs
    // on.
    static void Write(const std::string& path, const std::string& bytes) { ASSERT_TRUE(WriteFileAtomic(path, bytes)); }
    fs::path folder;
    std::string fontPath, cachePath;
};
}  // namespace

TEST_F(FontCache, AFirstLoadMakesTheGlyphsSavingKeepsThemAndTheNextLoadReadsTheSameAtlas) {
    FontPtr first = Font::Load(fontPath, 48, cachePath);
    EXPECT_FALSE(first->fromCache());
    EXPECT_FALSE(Inked(*first, first->GlyphFor('Q')));
    ASSERT_TRUE(first->SaveCache());
    EXPECT_TRUE(Inked(*first, first->GlyphFor('Q'))) << "saving makes every glyph";

    FontPtr second = Font::Load(fontPath, 48, cachePath);
    EXPECT_TRUE(second->fromCache());
    EXPECT_TRUE(second->atlas() == first->atlas());
    EXPECT_EQ(second->Measure("Quit", 20), first->Measure("Quit", 20));
    EXPECT_FALSE(second->PrepareGlyphs("Quit")) << "nothing left to make";
    // Without a cache path the font loads as usual, but SaveCache has nowhere to write and returns
    // false.
    EXPECT_TRUE(Font::Load(fontPath)->SaveCache() == false) << "no cache file named: nothing kept";
}

// Each case starts from a matching font and cache, spoils one thing, and expects the load to
// refuse the cache, still give a working font, and be able to save a cache that is accepted again.
TEST_F(FontCache, AnyOtherOrDamagedCacheFileIsIgnoredWithOneLineAndMadeAgain) {
    ASSERT_TRUE(Font::Load(fontPath, 48, cachePath)->SaveCache());
    const std::string good = Read(cachePath);
    // The font's bytes and time are kept as well, since some cases alter the font and not the
    // cache.
    const std::string fontBytes = Read(fontPath);
    const fs::file_time_type fontTime = fs::last_write_time(fontPath);
    struct Case {
        const char* name;
        std::function<void()> spoil;
        // Cases that give no size load at 48, the size the cache was made at; only the 32 case
        // differs.
        float pixelHeight = 48;
    };
    const std::vector<Case> cases = {
        {"cut short", [&] { Write(cachePath, good.substr(0, good.size() / 2)); }},
        {"empty", [&] { Write(cachePath, ""); }},
        {"one atlas byte changed",
         [&] {
             std::string b = good;
             // Flips one bit and keeps the length, so a check of the file's size alone would not
             // notice.
             b[b.size() - 300] ^= 0x40;
             Write(cachePath, b);
         }},
        {"one byte longer", [&] { Write(cachePath, good + "x"); }},
        {"another format version",
         [&] {
             std::string b = good;
             b[8] ^= 1;
             Write(cachePath, b);
         }},
        {"made at another size", [] {}, 32},
        {"the font file changed (same size)",
         [&] {
             std::string f = fontBytes;
             f[f.size() - 1] ^= 1;
             Write(fontPath, f);
         }},
        {"the font file touched",
         [&] { fs::last_write_time(fontPath, fs::last_write_time(fontPath) + std::chrono::hours(1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case. Writing the font renews its time, so the old time must be put
        // back afterwards, or the good cache would be refused as in the "touched" case.
        Write(fontPath, fontBytes);
        fs::last_write_time(fontPath, fontTime);
        Write(cachePath, good);
        // Shows that the restored files do load from the cache, so the refusal below can only come
        // from the spoiling.
        ASSERT_TRUE(Font::Load(fontPath, 48, cachePath)->fromCache());
        c.spoil();
        // Starts after the good load, so the counts below cover the spoiled load alone.
        LogCapture log;
        FontPtr font = Font::Load(fontPath, c.pixelHeight, cachePath);
        EXPECT_FALSE(font->fromCache());
        EXPECT_TRUE(font->sdf()) << "the font itself still loads";
        EXPECT_EQ(log.Count(LogLevel::Info, "glyph cache"), 1);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        ASSERT_TRUE(font->SaveCache()) << "written anew";
        EXPECT_TRUE(Font::Load(fontPath, c.pixelHeight, cachePath)->fromCache());
    }
}

TEST_F(FontCache, ACacheThatCannotBeWrittenLeavesTheFontWorking) {
    // A folder at this path can be neither read as a cache nor replaced by one, so both loading
    // and saving meet the obstacle.
    fs::create_directories(cachePath);  // a folder where the file should go
    LogCapture log;
    FontPtr font = Font::Load(fontPath, 48, cachePath);
    EXPECT_FALSE(font->fromCache());
    EXPECT_FALSE(font->SaveCache());
    EXPECT_EQ(log.Count(LogLevel::Warning, "cannot write the glyph cache"), 1);
    // The glyphs were made before the write failed, and they stay usable.
    EXPECT_TRUE(Inked(*font, font->GlyphFor('A')));
}
