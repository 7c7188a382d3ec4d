// Textures drawn on demand: once when first read, one at a time in the background.
#include <gtest/gtest.h>

#include "engine/render/texture.h"

using namespace engine;

TEST(Texture, ADeferredPictureIsDrawnOnceWhenFirstReadAndAWrongSizeReadsClear) {
    int draws = 0;
    TexturePtr t = Texture::Deferred(2, 1, [&] {
        ++draws;
        return std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8};
    });
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 1);
    EXPECT_FALSE(t->made());
    EXPECT_EQ(draws, 0);
    // The first read runs the picture function and later reads reuse its bytes, so two reads still
    // leave draws at 1.
    EXPECT_EQ(t->pixels()[5], 6);
    EXPECT_EQ(t->pixels()[7], 8);
    EXPECT_TRUE(t->made());
    EXPECT_EQ(draws, 1);

    // A 2x2 picture needs 2 * 2 * 4 = 16 bytes; given 3, the texture discards them and reads as 16
    // zeros instead.
    TexturePtr wrong = Texture::Deferred(2, 2, [] { return std::vector<std::uint8_t>(3, 255); });
    EXPECT_EQ(wrong->pixels(), std::vector<std::uint8_t>(16, 0));
    TexturePtr empty = Texture::Deferred(0, 5, [&] { return std::vector<std::uint8_t>(); });
    EXPECT_EQ(empty->width(), 1);
    EXPECT_EQ(empty->pixels(), std::vector<std::uint8_t>(4, 255)) << "an impossible size is the white picture";
}

TEST(Texture, DeferredPicturesAreMadeOneAtATimeOldestFirstSkippingDroppedAndReadOnes) {
    // The queue of deferred pictures is shared by the whole process, so anything earlier tests
    // left waiting is made first; otherwise the counted calls below could pick up those.
    while (Texture::MakeNextDeferred()) {}
    std::vector<char> order;
    auto picture = [&](char name) {
        // The name is captured by value because the function runs long after picture() has
        // returned; order outlives the textures' use and can be a reference.
        return Texture::Deferred(1, 1, [&order, name] {
            order.push_back(name);
            return std::vector<std::uint8_t>(4, 9);
        });
    };
    TexturePtr a = picture('a'), b = picture('b'), c = picture('c'), d = picture('d');
    b.reset();    // nobody holds it: never drawn
    c->pixels();  // already shown
    EXPECT_TRUE(Texture::MakeNextDeferred());
    EXPECT_TRUE(a->made());
    EXPECT_FALSE(d->made()) << "one at a time";
    EXPECT_TRUE(Texture::MakeNextDeferred());
    EXPECT_FALSE(Texture::MakeNextDeferred());
    // Reading c drew it at once, ahead of its turn. The two successful calls then made a and d,
    // passing over the dropped b and the finished c.
    EXPECT_EQ(order, (std::vector<char>{'c', 'a', 'd'}));
    EXPECT_EQ(d->pixels()[0], 9);
}
