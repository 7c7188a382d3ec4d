// Item icons: drawn from the template when first shown, as they would have been when asked for.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/render/icon_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "game/ui/item_icons.h"

using namespace engine;

namespace {

constexpr const char* kTintedBox = "Test.IconOfARandomlyTintedBox";
constexpr const char* kNoMesh = "Test.IconOfNothing";

// A box whose colour comes from the random sequence, so the picture shows which draws built it.
GameObject* BuildTintedBox(Scene& scene) {
    GameObject* root = scene.CreateGameObject("Box");
    root->AddComponent<MeshRenderer>(Primitives::Box(Vec3(1)),
                                     Color(Random::Value(), Random::Value(), Random::Value()));
    return root;
}

class ItemIconsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Templates::Register(kTintedBox, BuildTintedBox);
        Templates::Register(kNoMesh, [](Scene& scene) { return scene.CreateGameObject("Empty"); });
        game::ItemIcons::Clear();
        Random::InitState(7);
    }
    void TearDown() override { game::ItemIcons::Clear(); }
};

} // namespace

TEST_F(ItemIconsTest, AnIconIsDrawnWhenFirstReadFromTheDrawsOfWhenItWasAskedForAndLeavesTheGameDrawsAlone) {
    // What the icon looked like when drawn at once.
    const std::string asked = Random::State();
    std::vector<std::uint8_t> expected;
    {
        Scene scratch;
        IconOptions o;
        o.viewDirection = Vec3(0.25f, -0.2f, 1.0f);
        expected = RenderIcon(*scratch.Instantiate(kTintedBox), o)->pixels();
    }
    Random::SetState(asked);

    const TexturePtr icon = game::ItemIcons::OfTemplate(kTintedBox);
    ASSERT_TRUE(icon);
    EXPECT_EQ(Random::State(), asked) << "asking draws nothing";
    EXPECT_FALSE(icon->made()) << "nothing is drawn until it shows";
    EXPECT_EQ(game::ItemIcons::OfTemplate(kTintedBox), icon) << "kept by name";

    const float gameDraw = Random::Value(); // the game goes on drawing meanwhile
    const std::string gameState = Random::State();
    EXPECT_EQ(icon->pixels(), expected);
    EXPECT_EQ(Random::State(), gameState);
    Random::SetState(asked);
    EXPECT_EQ(Random::Value(), gameDraw);
}

TEST_F(ItemIconsTest, UnknownNamesGiveNoIconAndAModelWithoutMeshesAClearOne) {
    EXPECT_FALSE(game::ItemIcons::OfTemplate(""));
    EXPECT_FALSE(game::ItemIcons::OfLongTemplate("Test.NoSuchTemplate"));
    const TexturePtr clear = game::ItemIcons::MapThumbnail(kNoMesh);
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->width(), 320);
    EXPECT_EQ(clear->height(), 180);
    // The thumbnail's sky colour only: no model drew on it.
    const std::vector<std::uint8_t>& pixels = clear->pixels();
    for (size_t i = 4; i < pixels.size(); i += 4)
        ASSERT_TRUE(std::equal(pixels.begin() + i, pixels.begin() + i + 4, pixels.begin())) << "texel " << i / 4;
}
