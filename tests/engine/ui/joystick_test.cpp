/*
 * Drives a Joystick directly through its pointer, axis and hide calls, with no canvas and no
 * frames run. A shared pad logs the direction visible inside each down and up notification, so the
 * tests check both that a notification came and whether the direction was set before or cleared
 * after it. Directions are compared as text with two decimals, which absorbs float noise. The
 * cases cover one owner per press, the dead zone, silent resets, and keys giving way to a finger.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/joystick.h"

using namespace engine;

namespace {

// A pad centred at (200, 200) with a 100-unit handle range; records what each notification saw.
struct Pad {
    Scene scene;
    Joystick* stick = nullptr;
    std::vector<std::string> seen;

    Pad() {
        stick = scene.CreateGameObject("LeftJoystick")->AddComponent<Joystick>();
        stick->center = {200, 200};
        stick->handleRange = 100;
        // The direction is read inside the handler, since afterwards the stick may already have
        // moved on or returned to the centre. Capturing this is fine as long as the Pad is not
        // copied or moved.
        stick->onPointerDown += [this] { seen.push_back("down " + Str(stick->Direction())); };
        stick->onPointerUp += [this] { seen.push_back("up " + Str(stick->Direction())); };
    }
    static std::string Str(Vec2 v) {
        char b[64];
        std::snprintf(b, sizeof b, "(%.2f, %.2f)", v.x, v.y);
        return b;
    }
};

}  // namespace

TEST(Joystick, PointerDownSeesTheNewDirectionAndPointerUpTheLastOne) {
    Pad p;
    p.stick->PointerDown({250, 200});
    EXPECT_EQ(Pad::Str(p.stick->Direction()), "(0.50, 0.00)");
    // 200 units from the centre over a range of 100 gives length 2, which is cut to 1; the handle
    // stops at 100 units.
    p.stick->Drag({200, 400});  // beyond the range: cut to length 1
    EXPECT_EQ(Pad::Str(p.stick->Direction()), "(0.00, 1.00)");
    EXPECT_EQ(Pad::Str(p.stick->HandleOffset()), "(0.00, 100.00)");
    p.stick->PointerUp();
    EXPECT_EQ(p.seen, (std::vector<std::string>{"down (0.50, 0.00)", "up (0.00, 1.00)"}));
    // The release notification still saw (0, 1); the direction is cleared after it.
    EXPECT_EQ(Pad::Str(p.stick->Direction()), "(0.00, 0.00)");
    EXPECT_FALSE(p.stick->isHeld());
}

TEST(Joystick, OnlyThePressingPointerMovesAndReleasesIt) {
    Pad p;
    p.stick->PointerDown({230, 200}, 1);
    p.stick->PointerDown({200, 300}, 2);  // a second finger is ignored
    p.stick->Drag({200, 100}, 2);
    p.stick->PointerUp(2);
    EXPECT_EQ(Pad::Str(p.stick->Direction()), "(0.30, 0.00)");
    p.stick->PointerUp(1);
    EXPECT_EQ(p.seen, (std::vector<std::string>{"down (0.30, 0.00)", "up (0.30, 0.00)"}));
}

TEST(Joystick, DeadZoneReadsCentred) {
    Pad p;
    p.stick->deadZone = 0.2f;
    // (10, 10) over 100 has length 0.14, inside the dead zone of 0.2. The drag to 0.30 is outside
    // it and comes through as it is, not rescaled.
    p.stick->PointerDown({210, 210});
    EXPECT_EQ(Pad::Str(p.stick->Direction()), "(0.00, 0.00)");
    p.stick->Drag({230, 200});
    EXPECT_EQ(Pad::Str(p.stick->Direction()), "(0.30, 0.00)");
}

TEST(Joystick, HidingDropsTheFingerSilentlyAndIgnoresInputUntilShown) {
    Pad p;
    p.stick->PointerDown({260, 200});
    p.stick->Hide();
    EXPECT_FALSE(p.stick->gameObject().activeSelf());
    EXPECT_FALSE(p.stick->isHeld());
    EXPECT_EQ(Pad::Str(p.stick->Direction()), "(0.00, 0.00)");
    p.stick->PointerDown({260, 200});
    p.stick->SetAxis({1, 0});
    // The log still holds the first press alone: hiding sent no up, and the press and axis sent
    // while hidden added nothing.
    EXPECT_EQ(p.seen, std::vector<std::string>{"down (0.60, 0.00)"});
    p.stick->Show();
    p.stick->PointerDown({260, 200});
    EXPECT_EQ(p.seen.back(), "down (0.60, 0.00)");
    EXPECT_EQ(p.seen.size(), 2u);
    p.stick->ResetJoystick();
    EXPECT_FALSE(p.stick->isHeld());
    EXPECT_EQ(p.seen.size(), 2u);
}

TEST(Joystick, KeysLetGoFromTheCentreAndTheReleaseKeyLetsGoPushedOut) {
    Pad p;
    p.stick->SetAxis({0, 0});  // nothing pressed: nothing happens
    p.stick->SetAxis({1, 1});  // cut to length 1
    // Turning while held moves the direction without a new notification.
    p.stick->SetAxis({1, 0});
    // Keys back at zero centre the stick before the up goes out, so it sees (0, 0).
    // ReleasePushedOut below sends its up with the stick still at (-1, 0).
    p.stick->SetAxis({0, 0});
    p.stick->SetAxis({-1, 0});
    p.stick->ReleasePushedOut();
    EXPECT_EQ(Pad::Str(p.stick->Direction()), "(0.00, 0.00)");
    p.stick->SetAxis({-1, 0});  // still held: pressed again
    EXPECT_EQ(p.seen, (std::vector<std::string>{"down (0.71, 0.71)", "up (0.00, 0.00)", "down (-1.00, 0.00)",
                                                "up (-1.00, 0.00)", "down (-1.00, 0.00)"}));
    // A finger on the pad wins over the keys.
    p.stick->ReleasePushedOut();
    // The keys' press was let go first, so the finger can take the stick; while it holds, the axis
    // changes nothing.
    p.stick->PointerDown({200, 250});
    p.stick->SetAxis({1, 0});
    EXPECT_EQ(Pad::Str(p.stick->Direction()), "(0.00, 0.50)");
}
