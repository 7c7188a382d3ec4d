// The stick record on the wire, and the headless client's scripted stick.
#include "game/online/online_input.h"

#include <gtest/gtest.h>

namespace game::online {
namespace {

TEST(OnlineInput, StickRecordsReadBackAndOthersAreRefused) {
    for (const StickInput in : {StickInput{0, 0, false}, StickInput{-127, 127, true}, StickInput{5, -3, true}}) {
        const auto bytes = EncodeStick(in);
        EXPECT_EQ(DecodeStick(bytes), in);
    }
    const std::vector<uint8_t> heldTwo = {1, 2, 2}, tooShort = {1, 2}, tooLong = {1, 2, 1, 0};
    EXPECT_FALSE(DecodeStick(heldTwo));
    EXPECT_FALSE(DecodeStick(tooShort));
    EXPECT_FALSE(DecodeStick(tooLong));
}

TEST(OnlineInput, ScriptedSticksRepeatPerSeedAndSeatAndMove) {
    ScriptedStick a(42, 0), again(42, 0), other(42, 1);
    int differ = 0, held = 0, changes = 0;
    StickInput last;
    for (int i = 0; i < 3600; ++i) {
        const StickInput s = a.Next();
        EXPECT_EQ(s, again.Next());
        differ += !(s == other.Next());
        held += s.held;
        changes += !(s == last);
        last = s;
    }
    EXPECT_GT(differ, 3000);
    EXPECT_GT(held, 2000);   // about four in five segments hold the stick
    EXPECT_GT(changes, 40);  // a new direction every 20 to 79 samples
    EXPECT_LT(changes, 200);
}

}  // namespace
}  // namespace game::online
