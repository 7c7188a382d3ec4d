// The GL renderer in a real (hidden) window under the test display: the render-test scene lands
// where its camera says, and the screenshot command writes what the window shows.
#include <gtest/gtest.h>


#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "content/render_test/render_test_scene.h"
#include "engine/core/scene.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/draw2d.h"
#include "engine/render/font.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "tests/support/hidden_window.h"

using namespace engine;

namespace {

// Eight-bit channel values widened to int, so the differences and margins below can go negative
// without wrapping.
struct Rgb {
    int r, g, b;
};

class RenderWindow : public ::testing::Test {
protected:
    // Runs before each test, so every test gets a fresh 640x360 window and the scene registration
    // is repeated each time. A skip or a failed ASSERT here keeps the test body from running,
    // which is why the tests use window without checking it.
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: window tests need a display (scripts/test.sh starts Xvfb)";
        window = testsupport::OpenHiddenWindow(640, 360);
        ASSERT_TRUE(window) << "no GL window on this display";
        ASSERT_TRUE(window->renderer().ok());
        content::RegisterRenderTestScene();
    }
    // Runs the real window loop for a fixed number of frames, then keeps a copy of the picture for
    // At and AtWorld. The fixed 1/60 s step makes the result independent of machine speed, and
    // pausing is off because a hidden window can't be counted on to be the active one.
    void Render(Scene& scene, int frames) {
        WindowLoopOptions loop;
        loop.maxFrames = frames;
        loop.fixedFrameSeconds = 1.0 / 60.0;
        loop.pauseWhenInactive = false;
        RunWindowed(scene, *window, loop);
        pixels = window->renderer().ReadPixels();
    }
    Rgb At(int x, int y) const {
        // Four bytes per pixel, rows from the top. At(320, 1) in a 640 wide window starts at (640
        // + 320) * 4 = 3840. There is no bounds check, and pixels is empty until Render has run.
        const size_t i = (static_cast<size_t>(y) * window->width() + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // Reads the pixel a world point projects to, so it gives the colour of whatever is frontmost
    // there. The checks are EXPECT because ASSERT only works in functions returning void; callers
    // must pick points in front of the camera and inside the window.
    Rgb AtWorld(Scene& scene, const Vec3& world) const {
        const Vec3 p = Camera::Active(scene)->WorldToScreenPoint(world, window->width(), window->height());
        EXPECT_GT(p.z, 0);
        EXPECT_TRUE(p.x >= 0 && p.x < window->width() && p.y >= 0 && p.y < window->height()) << p.x << "," << p.y;
        return At(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    std::unique_ptr<Window> window;
    std::vector<std::uint8_t> pixels;
};

// Which of red, green, blue, yellow clearly dominates.
std::string Hue(Rgb c) {
    // The margins leave room for shading. Yellow comes last because it needs red and green both
    // well above blue: (220, 200, 40) fails the first three tests and is yellow, while (230, 150,
    // 30) has red 80 above green and already counts as red.
    if (c.r > c.g + 60 && c.r > c.b + 60) return "red";
    if (c.g > c.r + 40 && c.g > c.b + 40) return "green";
    if (c.b > c.r + 60 && c.b > c.g + 60) return "blue";
    if (c.r > c.b + 60 && c.g > c.b + 60) return "yellow";
    // The raw numbers go into the string so that a failed comparison prints the colour actually
    // found.
    return "other(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

} // namespace

TEST_F(RenderWindow, RenderTestSceneShowsGroundPrimitivesAndSkyWhereTheCameraPutsThem) {
    Scene scene;
    ASSERT_TRUE(scene.Instantiate("render-test"));
    Render(scene, 5);
    EXPECT_GT(window->renderer().lastFrame().drawCalls, 5);

    struct Expect {
        const char* object;
        const char* hue;
    };
    for (const Expect& e : {Expect{"RenderTest/RedSphere", "red"}, Expect{"RenderTest/BlueBox", "blue"},
                            Expect{"RenderTest/YellowCapsule", "yellow"}}) {
        SCOPED_TRACE(e.object);
        // The position is the object's middle, so the pixel tested lies well inside its outline,
        // away from blended edges.
        EXPECT_EQ(Hue(AtWorld(scene, scene.Find(e.object)->transform().position())), e.hue);
    }
    // The ground below the horizon, in front of everything.
    EXPECT_EQ(Hue(AtWorld(scene, Vec3(-2, 0, -6))), "green");
    // The sky: blue at the top, paler towards the horizon.
    const Rgb top = At(window->width() / 2, 1);
    // 52 up at a distance of 1000 is about three degrees above level for a camera near the origin,
    // so this samples the sky just over the horizon.
    const Rgb nearHorizon = AtWorld(scene, Vec3(0, 2 + 50, 1000));
    EXPECT_GT(top.b, top.r + 60);
    // Compares how far blue exceeds red, not brightness. A top of (60, 110, 210) has 150 and a
    // horizon of (170, 200, 225) has 55, which passes as 150 > 75.
    EXPECT_GT(top.b - top.r, nearHorizon.b - nearHorizon.r + 20);
    EXPECT_GT(nearHorizon.r, top.r + 40);
}

TEST_F(RenderWindow, TheThreeFacesOfTheBoxThatShowAreThreeDifferentShades) {
    Scene scene;
    ASSERT_TRUE(scene.Instantiate("render-test"));
    Render(scene, 3);
    const Transform& box = scene.Find("RenderTest/BlueBox")->transform();
    const Vec3 eye = Camera::Active(scene)->transform().position();
    // The centre of every face turned to the camera.
    std::vector<Rgb> faces;
    for (Vec3 n : {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(0, 0, 1), Vec3(0, 0, -1)}) {
        // Face centres sit half a unit from the middle in the box's own space; the transform
        // brings in its size, turn and place.
        const Vec3 centre = box.TransformPoint(n * 0.5f);
        // Skips faces turned away and those seen at more than about 78 degrees from their normal,
        // where the centre would be too close to an edge to sample reliably.
        if (glm::dot(box.TransformDirection(n), Normalized(eye - centre)) < 0.2f) continue;
        faces.push_back(AtWorld(scene, centre));
        EXPECT_EQ(Hue(faces.back()), "blue");
    }
    ASSERT_EQ(faces.size(), 3u);
    // Straight-line distance in RGB. (40, 60, 200) and (30, 45, 170) differ by 10, 15 and 30,
    // about 35 apart, just over the limit of 30.
    auto apart = [](Rgb a, Rgb b) { return std::hypot(float(a.r - b.r), float(a.g - b.g), float(a.b - b.b)); };
    for (size_t a = 0; a < faces.size(); ++a)
        for (size_t b = a + 1; b < faces.size(); ++b) EXPECT_GT(apart(faces[a], faces[b]), 30) << a << " " << b;
}

TEST_F(RenderWindow, RecolouredInstanceDrawsInItsOwnColourOnly) {
    Scene scene;
    ASSERT_TRUE(scene.Instantiate("render-test"));
    // Both side primitives become the same shared sphere mesh; only one is recoloured.
    auto* left = scene.Find("RenderTest/RedSphere")->GetComponent<MeshRenderer>();
    auto* right = scene.Find("RenderTest/YellowCapsule")->GetComponent<MeshRenderer>();
    // Sharing one mesh makes this a test of where colour lives. If it were kept on the mesh, the
    // blue set last would show on both objects and the red check would fail.
    right->SetMesh(left->mesh());
    right->SetColor(Color(0.9f, 0.12f, 0.1f));
    left->SetColor(Color(0.15f, 0.25f, 0.9f));
    Render(scene, 2);
    EXPECT_EQ(Hue(AtWorld(scene, left->transform().position())), "blue");
    EXPECT_EQ(Hue(AtWorld(scene, right->transform().position())), "red");
}

namespace {
// Draws "l" in its first frame, then "l" and, from the second frame on, an "M" and a picture
// drawn only when first shown: the glyph and the picture must reach the screen the frame they
// first appear.
class LateText : public Component {
public:
    FontPtr font;
    TexturePtr picture;
    // Counts OnGUI calls. The first call returns before the "M" and the picture, the second draws
    // them.
    int frame = 0;
    void OnGUI() override {
        Draw2D::Text("l", Vec2(150, 300), 240, Color::White(), TextAlign::Left, font);
        if (++frame < 2) return;
        Draw2D::Text("M", Vec2(900, 300), 240, Color::White(), TextAlign::Left, font);
        Draw2D::Image(Rect{1500, 300, 200, 200}, picture);
    }
};
} // namespace

TEST_F(RenderWindow, GlyphsAndPicturesFirstShownLaterDrawInTheirFirstFrame) {
    Scene scene;
    auto* late = scene.CreateGameObject("Late")->AddComponent<LateText>();
    late->font = Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); // no glyph made yet
    ASSERT_TRUE(late->font->sdf());
    // The function supplies 4 x 4 RGBA pixels, 64 bytes. All start at 255, then green and blue are
    // cleared, leaving opaque red.
    late->picture = Texture::Deferred(4, 4, [] {
        std::vector<std::uint8_t> red(4 * 4 * 4, 255);
        for (size_t i = 0; i < red.size(); i += 4) red[i + 1] = red[i + 2] = 0;
        return red;
    });
    // Held here but never drawn by the component, so only the loop itself can have made it by the
    // time it is checked.
    TexturePtr later = Texture::Deferred(2, 2, [] { return std::vector<std::uint8_t>(16, 7); });
    // Exactly two frames: the picture read back is the very frame in which the "M" and the image
    // first appear, so anything arriving one frame late is missed.
    Render(scene, 2);
    EXPECT_TRUE(later->made()) << "the loop draws held pictures once frames are shown";
    // Reference units are a third of a pixel here (640 wide for 1920).
    auto whiteIn = [&](int x0, int x1) {
        // Rows 100 to 179 are the text's 300 to 540 in reference units. The columns follow the
        // same way: "l" starts at 150 / 3 = 50 and "M" at 900 / 3 = 300. Requiring green as well
        // as red keeps the red picture from counting as white.
        int lit = 0;
        for (int y = 100; y < 180; ++y)
            for (int x = x0; x < x1; ++x) lit += At(x, y).r > 200 && At(x, y).g > 200;
        return lit;
    };
    EXPECT_GT(whiteIn(50, 90), 50) << "the first frame's glyph";
    EXPECT_GT(whiteIn(300, 360), 200) << "a glyph first drawn in the second frame";
    // The middle of the image: (1500 + 100) / 3 = 533 across and (300 + 100) / 3 = 133 down.
    EXPECT_EQ(Hue(At(533, 133)), "red") << "a picture drawn when first shown";
}

// Every size of a primitive kind is one instanced draw in its own colour; a far solid draws a
// coarser level than a near one; what is out of view is not drawn at all.
TEST_F(RenderWindow, PrimitivesOfAKindDrawTogetherCoarserFarAwayAndNotAtAllOutOfView) {
    struct Placed {
        Vec3 position;
        float radius;
        Color color;
    };
    struct Case {
        const char* name;
        std::vector<Placed> spheres;
    };
    // The camera keeps its default pose, so positive z is in view and negative z behind it. In the
    // last case radius over distance is 0.1 for both spheres, 0.5 / 5 and 0.3 / 3.
    const Case cases[] = {
        {"near", {{Vec3(0, 0, 1.5f), 0.5f, Color::Red()}}},
        {"far", {{Vec3(0, 0, 120), 0.5f, Color::Red()}}},
        {"behind", {{Vec3(0, 0, -4), 0.5f, Color::Red()}}},
        // As large on screen, so the same level of detail.
        {"two sizes", {{Vec3(-1, 0, 5), 0.5f, Color::Red()}, {Vec3(0.6f, 0, 3), 0.3f, Color(0.1f, 0.2f, 1.0f)}}},
    };
    // Keeps each case's statistics past its scene, since the level of detail checks compare one
    // case with another.
    std::map<std::string, RenderStats> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.AddSystem(&window->renderer());
        scene.CreateGameObject("Camera")->AddComponent<Camera>();
        scene.CreateGameObject("Light")->AddComponent<DirectionalLight>()->transform().SetRotation(Euler(50, -30, 0));
        for (const Placed& p : c.spheres) {
            GameObject* go = scene.CreateGameObject("Sphere");
            go->transform().SetPosition(p.position);
            go->AddComponent<MeshRenderer>(Primitives::Sphere(p.radius), p.color);
        }
        Render(scene, 2);
        seen[c.name] = window->renderer().lastFrame();
        // "two sizes" must also give 2, which proves that spheres differing in radius and colour
        // share one draw. The std::string makes this a comparison of text, not of pointers.
        EXPECT_EQ(seen[c.name].drawCalls, c.name == std::string("behind") ? 1 : 2); // the sky, the spheres
        if (c.name == std::string("two sizes")) {
            EXPECT_EQ(Hue(AtWorld(scene, c.spheres[0].position)), "red");
            EXPECT_EQ(Hue(AtWorld(scene, c.spheres[1].position)), "blue");
        }
        // The renderer belongs to the window and outlives this scene, so it is detached before the
        // scene is destroyed and can join the next one.
        scene.RemoveSystem(&window->renderer());
    }
    EXPECT_EQ(seen["behind"].triangles, 1); // the sky's one triangle
    EXPECT_LT(seen["far"].triangles, seen["near"].triangles);
    // The index list holds three entries per triangle. Equality with the unit sphere's own data,
    // plus one for the sky, shows that the near sphere is drawn at full detail.
    EXPECT_EQ(seen["near"].triangles,
              1 + static_cast<long long>(Primitives::UnitSphere()->data().triangles.size() / 3));
    EXPECT_GT(seen["near"].glCalls, 0);
}

TEST_F(RenderWindow, ResizeFollowsTheNewSize) {
    window->renderer().Resize(320, 200);
    Scene scene;
    ASSERT_TRUE(scene.Instantiate("render-test"));
    // The loop syncs to the real drawable again, so draw directly through the renderer here.
    scene.AddSystem(&window->renderer());
    // A single tick draws the frame at the size set above, without the window loop stepping in.
    scene.Tick(1.0f / 60);
    scene.RemoveSystem(&window->renderer());
    EXPECT_EQ(window->renderer().ReadPixels().size(), 320u * 200u * 4u);
}

TEST(ScreenshotCommand, WritesAPngOfTheNamedSceneAndRefusesUnknownScenes) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: the screenshot command needs a display";
    const std::string dir = ::testing::TempDir();
    // The process id keeps test runs going on at the same time from writing to each other's file.
    const std::string png = dir + "/render-test-" + std::to_string(::getpid()) + ".png";
    std::filesystem::remove(png);
    const std::string cmd = std::string(BRAWLORA_APP) + " --screenshot " + png +
                            " --frames 3 --scene render-test --width 320 --height 180 >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadImage(png, w, h, rgba));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    // Row 175, column 160 of the 320x180 picture: (175 * 320 + 160) * 4 = 224640, the red byte,
    // with green right after it.
    const size_t bottom = (static_cast<size_t>(h - 5) * w + w / 2) * 4; // the ground
    EXPECT_GT(rgba[bottom + 1], rgba[bottom] + 40);
    // The first picture has to go, or the last check would find it and not tell whether the
    // refused command wrote one.
    std::filesystem::remove(png);

    const std::string bad =
        std::string(BRAWLORA_APP) + " --screenshot " + png + " --scene no-such-scene >/dev/null 2>&1";
    EXPECT_NE(std::system(bad.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(png));
}

TEST(WindowCommand, TheFirstFrameLogsItsTimeOnceAndTheFirstQuitKeepsTheGlyphsForTheNextStart) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: the window needs a display";
    const std::string dir = ::testing::TempDir() + "/window-start-" + std::to_string(::getpid());
    // Starts from an empty directory so that the first run finds no glyphs kept by an earlier one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string log = dir + "/stderr.txt";
    // Runs the app to its end and returns what it wrote to stderr. The redirection truncates the
    // log, so each result holds that run's messages only.
    auto run = [&] {
        const std::string cmd = std::string(BRAWLORA_APP) +
                                " --window --frames 3 --width 320 --height 180 --data-dir " + dir +
                                "/data >/dev/null 2>" + log;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(log);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::regex firstFrame(
        R"(Window: first frame after ([0-9.]+) s \(main thread ([0-9.]+) s of processor time\))");

    const std::string first = run();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(first, m, firstFrame)) << first;
    // The match points into first, which therefore has to stay alive and unchanged while m is
    // read.
    const double wall = std::stod(m[1]), processor = std::stod(m[2]);
    EXPECT_GT(wall, 0);
    EXPECT_LT(wall, 60);
    // The small allowance covers rounding in the printed figures and the two clocks not being read
    // at the same instant: 0.42 s of processor time against 0.41 s of wall time still passes.
    EXPECT_LE(processor, wall + 0.02) << "one thread's processor time fits in the wall time";
    EXPECT_EQ(std::distance(std::sregex_iterator(first.begin(), first.end(), firstFrame), std::sregex_iterator()), 1)
        << "logged once, not every frame";
    EXPECT_TRUE(std::filesystem::exists(dir + "/data/cache/DejaVuSans-48.glyphs"));

    const std::string second = run();
    EXPECT_TRUE(std::regex_search(second, firstFrame));
    // Any message about the glyph cache in the second log counts as a failure, so this start has
    // to pick up the file left by the first without remark.
    EXPECT_EQ(second.find("glyph cache"), std::string::npos) << "the kept glyphs are taken as they are:\n" << second;
    std::filesystem::remove_all(dir);
}
