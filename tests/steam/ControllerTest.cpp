// The game controllers: started by the first query, polled by every
// UpdateControllers after that, read from the poll's states.
#include "steam/SteamTestSupport.h"

namespace {
// Button n is bit n - 1 of the mask. Buttons 33 and 64 lie in the upper half, so a mask or shift
// of 32 bits would lose them; the cast to uint64_t is needed because shifting a plain int that far
// is undefined.
const uint64_t Button1 = 1;
const uint64_t Button33 = uint64_t(1) << 32;
const uint64_t Button64 = uint64_t(1) << 63;

class ControllerTest : public SteamTest
{
protected:
    // A state lists the frame, the controller, the packet number, the button mask and then x and y
    // of pad 0 and of pad 1; values left out are 0. The frames in emptyframes have no controller.
    // Each test calls this before its first query, which already polls frame 1.
    void Script(const std::vector<TestControllerState>& states, const std::vector<uint32_t>& emptyframes = {})
    {
        folder.Write("steam_client/controllers.txt", ControllerFrames(states, emptyframes));
    }
};
}

TEST_F(ControllerTest, NothingIsPolledBeforeTheFirstQuery)
{
    Start();
    Steamworks::UpdateControllers();
    Steamworks::UpdateControllers();
    EXPECT_EQ(std::vector<std::string>{}, Calls("controller."));

    // The first query starts the controllers and polls once; each update polls again.
    EXPECT_TRUE(Steamworks::InitializeController());
    Steamworks::UpdateControllers();
    // One poll is a RunFrame followed by the state of all eight indices, connected or not. The
    // whole log is therefore Init and two polls, 1 + 9 + 9 = 19 calls.
    std::vector<std::string> poll = {"controller.RunFrame()"};
    for (int i = 0; i < 8; ++i) poll.push_back("controller.GetControllerState(" + std::to_string(i) + ")");
    std::vector<std::string> expected = {"controller.Init()"};
    expected.insert(expected.end(), poll.begin(), poll.end());
    expected.insert(expected.end(), poll.begin(), poll.end());
    EXPECT_EQ(expected, Calls("controller."));
    EXPECT_TRUE(Steamworks::InitializeController());
    // Asking again succeeds without a second Init.
    EXPECT_EQ(1, CountCalls("controller.Init"));
}

TEST_F(ControllerTest, ButtonsAndControllersOutOfRangeAreReleased)
{
    // There is no Start here: the first query starts the client and the controllers itself.
    // Controller 7 holds 0x2, which is button 2.
    Script({{1, 0, 5, Button1 | Button33 | Button64}, {1, 7, 6, 0x2}});
    struct Case
    {
        int controller;
        unsigned int button;
        bool down;
    };
    // Buttons run from 1 to 64 and controllers from 0 to 7, and both sides of each range are
    // tried. Button 32 is the neighbour of the held 33 and catches a shift that is off by one.
    // Buttons 1 and 2 swap their answers between controllers 0 and 7, so mixed up states would
    // show.
    const Case cases[] = {
        {0, 1, true},  {0, 33, true}, {0, 64, true}, {0, 2, false}, {0, 32, false},  {0, 0, false},
        {0, 65, false}, {7, 2, true},  {7, 1, false}, {-1, 1, false}, {8, 1, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE("controller " + std::to_string(test.controller) + ", button " + std::to_string(test.button));
        EXPECT_EQ(test.down, Steamworks::ButtonDown(test.controller, test.button));
        // A hit reports a held button once; nothing else ever.
        EXPECT_EQ(test.down, Steamworks::ButtonHit(test.controller, test.button));
        // The hit was used up by the call above, although no poll came between. The ButtonDown
        // before it did not use it up.
        EXPECT_FALSE(Steamworks::ButtonHit(test.controller, test.button));
    }
    EXPECT_EQ(8, Steamworks::GetMaxSteamControllers());
    EXPECT_TRUE(Steamworks::IsControllerEnabled(0));
    EXPECT_FALSE(Steamworks::IsControllerEnabled(1));
    EXPECT_TRUE(Steamworks::IsControllerEnabled(7));
    EXPECT_FALSE(Steamworks::IsControllerEnabled(8));
    EXPECT_EQ(Button1 | Button33 | Button64, Steamworks::GetControllerButtons(0));
    EXPECT_EQ(6u, Steamworks::GetControllerPacketNumber(7));
    EXPECT_EQ(0u, Steamworks::GetControllerPacketNumber(-1));
}

TEST_F(ControllerTest, AHeldButtonIsHitOncePerPress)
{
    // Frames: held, held, released, held; then held again after a release no poll saw.
    Script({{1, 0, 1, Button33}, {2, 0, 2, Button33}, {3, 0, 3, 0}, {4, 0, 4, Button33}, {5, 0, 5, Button33}});
    // This query starts the controllers and polls frame 1, so no update is needed before it.
    EXPECT_TRUE(Steamworks::ButtonHit(0, 33));
    EXPECT_FALSE(Steamworks::ButtonHit(0, 33));
    // A shift count cut to 5 bits would turn button 33 into button 1.
    EXPECT_FALSE(Steamworks::ButtonHit(0, 1));
    Steamworks::UpdateControllers();  // frame 2: still held
    // A new poll does not renew the hit; a release has to be seen first.
    EXPECT_FALSE(Steamworks::ButtonHit(0, 33));
    Steamworks::UpdateControllers();  // frame 3: released
    EXPECT_FALSE(Steamworks::ButtonHit(0, 33));
    Steamworks::UpdateControllers();  // frame 4: pressed anew
    EXPECT_TRUE(Steamworks::ButtonDown(0, 33));
    EXPECT_TRUE(Steamworks::ButtonHit(0, 33));
    Steamworks::UpdateControllers();  // frame 5
    // The packet number went from 4 to 5, but a new packet is no new press: both polls saw the
    // button down, so nothing is reported.
    EXPECT_FALSE(Steamworks::ButtonHit(0, 33));
}

TEST_F(ControllerTest, PadsAreScaledToTheFullDeflection)
{
    // Pad 0 gets 32767 and -32768, pad 1 gets 0 and -16384.
    Script({{1, 0, 1, 0, 32767, -32768, 0, -16384}});
    struct Case
    {
        int controller;
        int pad;
        float x;
        float y;
    };
    // Raw values are divided by 32767, so -32768 becomes -1.0000305 and -16384 about -0.500015. A
    // pad other than 0 and 1, a controller out of range and one that is not connected all read as
    // (0, 0).
    const Case cases[] = {
        {0, 0, 1.0f, -1.0000305f}, {0, 1, 0.0f, -16384 / 32767.0f}, {0, 2, 0, 0}, {0, -1, 0, 0}, {8, 0, 0, 0}, {1, 0, 0, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE("controller " + std::to_string(test.controller) + ", pad " + std::to_string(test.pad));
        Vec2 position = Steamworks::GetPadPosition(test.controller, test.pad);
        EXPECT_FLOAT_EQ(test.x, position.x);
        EXPECT_FLOAT_EQ(test.y, position.y);
    }
    // The result is not clamped, so callers must not take -1 as the lower bound.
    EXPECT_LT(Steamworks::GetPadPosition(0, 0).y, -1.0f);
}

TEST_F(ControllerTest, HapticPulsesReachTheControllerWithinTheirRange)
{
    Script({{1, 0, 1, 0}});
    // Durations from 100 to 2000 are passed on, and those outside are dropped, not clamped.
    // Clamping would log four calls here instead of two.
    for (int duration : {99, 100, 2000, 2001}) Steamworks::TriggerHapticPulse(0, 1, duration);
    // The pad is passed on as it is; the controller index is checked.
    Steamworks::TriggerHapticPulse(3, 7, 500);
    Steamworks::TriggerHapticPulse(8, 0, 500);
    Steamworks::TriggerHapticPulse(-1, 0, 500);
    EXPECT_EQ((std::vector<std::string>{"controller.TriggerHapticPulse(0, 1, 100)",
                                        "controller.TriggerHapticPulse(0, 1, 2000)",
                                        "controller.TriggerHapticPulse(3, 7, 500)"}),
              Calls("controller.TriggerHapticPulse"));
}

TEST_F(ControllerTest, ADisconnectedControllerReadsAsReleased)
{
    // Frame 2 lists no controller at all; frame 3 brings it back.
    Script({{1, 0, 1, Button1, 100, 200, 300, 400}, {3, 0, 3, Button1}}, {2});
    EXPECT_TRUE(Steamworks::ButtonHit(0, 1));
    Steamworks::UpdateControllers();
    // The state of frame 1 must not linger: the buttons and the pads, 300 for x of pad 1, read as
    // 0 once the poll finds no controller.
    EXPECT_FALSE(Steamworks::IsControllerEnabled(0));
    EXPECT_FALSE(Steamworks::ButtonDown(0, 1));
    EXPECT_EQ(0u, Steamworks::GetControllerButtons(0));
    EXPECT_EQ(0.0f, Steamworks::GetPadPosition(0, 1).x);
    // ButtonHit was not called while the controller was away, so a new press must not depend on
    // ButtonHit having seen the release.
    Steamworks::UpdateControllers();
    EXPECT_TRUE(Steamworks::IsControllerEnabled(0));
    // Back and held: a new press.
    EXPECT_TRUE(Steamworks::ButtonHit(0, 1));
}

TEST_F(ControllerTest, ControllersThatCannotStartAnswerNothing)
{
    // The refusal lasts for the whole test. Each of the four queries tries Init once more and
    // gives its empty answer, while UpdateControllers does not try, which leaves four Init calls
    // and no poll.
    SteamClientControl::Refuse("controller.Init");
    EXPECT_EQ(0, Steamworks::GetMaxSteamControllers());
    EXPECT_FALSE(Steamworks::IsControllerEnabled(0));
    EXPECT_EQ(0.0f, Steamworks::GetPadPosition(0, 0).x);
    Steamworks::TriggerHapticPulse(0, 0, 500);
    Steamworks::UpdateControllers();
    EXPECT_EQ(std::vector<std::string>(4, "controller.Init()"), Calls("controller."));
}

TEST_F(ControllerTest, MalformedLinesOfTheScriptAreSkipped)
{
    folder.Write("steam_client/controllers.txt", "1 0 1 0x1 0 0 0 0\n1 9 1 0x1 0 0 0 0\n2 0 1 0x3 0 40000 0 0\n"
                                                 "2 0 1\nx\n2 1 2 0x2 0 0 0 0 9\n");
    PrintCapture printed;
    EXPECT_TRUE(Steamworks::ButtonDown(0, 1));
    EXPECT_EQ(5u, printed.Lines().size());
    EXPECT_EQ("Warning: Skipped malformed line 2 of \"" + ClientFolder() + "/controllers.txt\".", printed.Lines()[0]);
    // Frame 1 holds on: no good line lists a later frame.
    Steamworks::UpdateControllers();
    EXPECT_TRUE(Steamworks::ButtonDown(0, 1));
    EXPECT_FALSE(Steamworks::ButtonDown(0, 2));
}
