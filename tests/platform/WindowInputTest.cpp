// Keyboard and mouse through the window layer, fed with synthetic SDL events.
// The windows are hidden, so no other program on the display can take their focus.
#include "platform/SyntheticInput.h"
#include "support/TestSupport.h"

namespace {
// Gives each test a fresh hidden window of 160 x 120 and an empty event queue. A test pushes
// synthetic SDL events and then queries the window; the query is what pumps them, so state and
// queued events change at the query and not at the push.
class WindowInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = Window::Create("input", 0, 0, 160, 120, Window::Titlebar | Window::Hidden);
        // A fatal failure in SetUp skips the test body, but GoogleTest still runs TearDown, which
        // is why TearDown checks for null.
        ASSERT_NE(nullptr, window);
        window->KeyDown(0);  // pumps whatever the platform sent at creation
        // Has to come after the pump: pumping can turn creation events into queued ones, and
        // flushing first would leave those for the test to count.
        FlushEvents();
    }
    void TearDown() override
    {
        if (window != nullptr) window->Release();
        FlushEvents();
    }

    // Holds the reference that TearDown releases; stays null when creation fails.
    Window* window = nullptr;
};

// Pairs a physical key with the code the window should report. The mapping is many to one: both
// Shift keys give 16, and Return and keypad Enter both give 13.
struct KeyCase
{
    SDL_Scancode scancode;
    int key;
};

// Win32 virtual-key codes as the scripts' Key table names them.
const KeyCase KeyCases[] = {
    {SDL_SCANCODE_A, 65},          {SDL_SCANCODE_Z, 90},        {SDL_SCANCODE_0, 48},
    {SDL_SCANCODE_9, 57},          {SDL_SCANCODE_F1, 112},      {SDL_SCANCODE_F12, 123},
    {SDL_SCANCODE_LSHIFT, 16},     {SDL_SCANCODE_RSHIFT, 16},   {SDL_SCANCODE_LCTRL, 17},
    {SDL_SCANCODE_RCTRL, 17},      {SDL_SCANCODE_LALT, 18},     {SDL_SCANCODE_RALT, 18},
    {SDL_SCANCODE_RETURN, 13},     {SDL_SCANCODE_KP_ENTER, 13}, {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_SPACE, 32},      {SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_LEFT, 37},       {SDL_SCANCODE_UP, 38},       {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_DOWN, 40},       {SDL_SCANCODE_PAGEUP, 33},   {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_HOME, 36},       {SDL_SCANCODE_END, 35},      {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_DELETE, 46},     {SDL_SCANCODE_CAPSLOCK, 20}, {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_KP_0, 96},       {SDL_SCANCODE_KP_9, 105},    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111}, {SDL_SCANCODE_KP_MULTIPLY, 106}, {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PLUS, 107},   {SDL_SCANCODE_MINUS, 189},   {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_GRAVE, 192},     {SDL_SCANCODE_LEFTBRACKET, 219}, {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_BACKSLASH, 220}, {SDL_SCANCODE_SEMICOLON, 186}, {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_COMMA, 188},     {SDL_SCANCODE_PERIOD, 190},  {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_LGUI, 91},
};

// Pairs SDL's button number with the window's. SDL counts left 1, middle 2, right 3, so right and
// middle swap places here and passing the number through would fail.
struct ButtonCase
{
    int sdlbutton;
    int button;
};

// The first extra button reports as 5 and the second as 4.
const ButtonCase ButtonCases[] = {
    {SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_RIGHT, 2}, {SDL_BUTTON_MIDDLE, 3}, {SDL_BUTTON_X1, 5}, {SDL_BUTTON_X2, 4},
};
}

// Runs a full press and release for each table row and checks three views of it: the held state,
// the hit flag and the queued events.
TEST_F(WindowInputTest, KeysTranslateToVirtualKeyCodes)
{
    for (const KeyCase& keycase : KeyCases)
    {
        SCOPED_TRACE(SDL_GetScancodeName(keycase.scancode));
        PushKey(window, keycase.scancode, true);
        EXPECT_TRUE(window->KeyDown(keycase.key));
        EXPECT_TRUE(window->KeyHit(keycase.key));
        // Reading a hit uses it up, so the second query gives false although the key is still
        // held.
        EXPECT_FALSE(window->KeyHit(keycase.key));
        PushKey(window, keycase.scancode, false);
        EXPECT_FALSE(window->KeyDown(keycase.key));

        // Taking the events also empties the queue. Without that the second row would find four
        // events instead of two.
        std::vector<Event> events = TakeQueuedEvents();
        // ASSERT rather than EXPECT, because the lines below index the vector and a shorter one
        // would be read out of bounds.
        ASSERT_EQ(2u, events.size());
        EXPECT_EQ(Event::KeyDown, events[0].id);
        EXPECT_EQ(Event::KeyUp, events[1].id);
        EXPECT_EQ(keycase.key, events[0].data);
        EXPECT_EQ(keycase.key, events[1].data);
        EXPECT_EQ(window, events[0].source);
    }
}

// The last argument of PushKey marks an event as an auto-repeat. W has code 87.
TEST_F(WindowInputTest, AutoRepeatGivesOneHitOneEventAndOneRelease)
{
    PushKey(window, SDL_SCANCODE_W, true);
    // Uses up the real hit first, so a hit seen after the repeats could only have come from them.
    EXPECT_TRUE(window->KeyHit(87));
    for (int i = 0; i < 5; ++i) PushKey(window, SDL_SCANCODE_W, true, true);
    PushKey(window, SDL_SCANCODE_W, false, true);  // a repeat's release does not end the press
    EXPECT_FALSE(window->KeyHit(87));
    EXPECT_TRUE(window->KeyDown(87));
    PushKey(window, SDL_SCANCODE_W, false);
    EXPECT_FALSE(window->KeyDown(87));

    // Eight key events were pushed so far: one press, five repeats, one repeat release and one
    // real release. Just the first and the last may reach the queue.
    std::vector<Event> events = TakeQueuedEvents();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(Event::KeyDown, events[0].id);
    EXPECT_EQ(Event::KeyUp, events[1].id);

    // Pressed again after the release: a new hit.
    PushKey(window, SDL_SCANCODE_W, true);
    EXPECT_TRUE(window->KeyHit(87));
}

// The held state and the hit flag are separate: a release ends the first but leaves the second, so
// a tap shorter than the time between two queries is not lost. The first query pumps all four
// events together.
TEST_F(WindowInputTest, PressAndReleaseBetweenQueriesLeavesOneHit)
{
    PushKey(window, SDL_SCANCODE_SPACE, true);
    PushKey(window, SDL_SCANCODE_SPACE, false);
    PushButton(window, SDL_BUTTON_LEFT, true);
    PushButton(window, SDL_BUTTON_LEFT, false);
    EXPECT_FALSE(window->KeyDown(32));
    EXPECT_TRUE(window->KeyHit(32));
    EXPECT_FALSE(window->KeyHit(32));
    EXPECT_FALSE(window->MouseDown(1));
    EXPECT_TRUE(window->MouseHit(1));
    EXPECT_FALSE(window->MouseHit(1));
}

TEST_F(WindowInputTest, EachButtonSetsOnlyItsOwnFlags)
{
    for (const ButtonCase& buttoncase : ButtonCases)
    {
        SCOPED_TRACE(buttoncase.button);
        PushButton(window, buttoncase.sdlbutton, true);
        // Asks every button, not just the pressed one, to catch a flag set under the wrong number.
        // Reading MouseHit also clears the flag, so the next row starts without a leftover hit.
        for (int button = 1; button <= Window::ButtonCount; ++button)
        {
            EXPECT_EQ(button == buttoncase.button, window->MouseDown(button)) << "button " << button;
            EXPECT_EQ(button == buttoncase.button, window->MouseHit(button)) << "button " << button;
        }
        PushButton(window, buttoncase.sdlbutton, false);
        EXPECT_FALSE(window->MouseDown(buttoncase.button));

        std::vector<Event> events = TakeQueuedEvents();
        ASSERT_EQ(2u, events.size());
        EXPECT_EQ(Event::MouseDown, events[0].id);
        EXPECT_EQ(Event::MouseUp, events[1].id);
        EXPECT_EQ(buttoncase.button, events[0].data);
        EXPECT_EQ(buttoncase.button, events[1].data);
    }
}

// A key and a button are held during the bad queries, so there is real state that an unchecked
// index could run into or damage.
TEST_F(WindowInputTest, CodesOutOfRangeAreRefused)
{
    PushKey(window, SDL_SCANCODE_A, true);
    PushButton(window, SDL_BUTTON_LEFT, true);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int; the
    // plain literal would have a wider type, and the list needs one type for all its elements. 256
    // is the first code past a byte's range.
    for (int key : {-1, 256, 1000, -2147483647 - 1, 2147483647})
    {
        EXPECT_FALSE(window->KeyDown(key)) << key;
        EXPECT_FALSE(window->KeyHit(key)) << key;
    }
    // 0 and 6 lie directly on either side of the valid buttons 1 to 5.
    for (int button : {-1, 0, 6, 255})
    {
        EXPECT_FALSE(window->MouseDown(button)) << button;
        EXPECT_FALSE(window->MouseHit(button)) << button;
    }
    // The refused queries must leave the held key and button as they were.
    EXPECT_TRUE(window->KeyDown(65));
    EXPECT_TRUE(window->MouseDown(1));
    // No touch was pushed, so the touch queries report nothing and the position is zero.
    EXPECT_FALSE(window->TouchDown(0));
    EXPECT_FALSE(window->TouchHit(0));
    Vec2 touch = window->GetTouchPosition(0);
    EXPECT_EQ(0, touch.x);
    EXPECT_EQ(0, touch.y);
}

TEST_F(WindowInputTest, KeysAndButtonsWithoutACodeAreIgnored)
{
    PushKey(window, SDL_SCANCODE_KP_HASH, true);
    PushKey(window, SDL_SCANCODE_UNKNOWN, true);
    PushButton(window, 9, true);
    // Pumps the three pushes; the next query then shows that keys without a code were not filed
    // under 0.
    window->KeyDown(0);
    EXPECT_FALSE(window->KeyDown(0));
    EXPECT_TRUE(TakeQueuedEvents().empty());
}

TEST_F(WindowInputTest, FocusLossFlushesKeysAndButtons)
{
    PushKey(window, SDL_SCANCODE_A, true);
    PushKey(window, SDL_SCANCODE_B, true);
    PushButton(window, SDL_BUTTON_RIGHT, true);
    // Pumps the presses before the focus goes, so there is state to clear. The hit of B (66) is
    // left unread on purpose: the focus loss has to drop pending hits as well as held keys.
    EXPECT_TRUE(window->KeyDown(65));
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(window->KeyDown(65));
    EXPECT_FALSE(window->KeyHit(66));
    EXPECT_FALSE(window->MouseDown(2));
    EXPECT_FALSE(window->MouseHit(2));
    // The filter keeps the key and button events queued earlier out of the count.
    EXPECT_EQ(1u, TakeQueuedEvents(Event::WindowDeactivate).size());

    // The key released while the focus was elsewhere does not come back held.
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(window->KeyDown(65));
    EXPECT_EQ(window, Window::GetCurrent());
    std::vector<Event> activations = TakeQueuedEvents(Event::WindowActivate);
    ASSERT_EQ(1u, activations.size());
    EXPECT_EQ(window, activations[0].source);
}

// Each flush clears the held state and the unread hit of its own device and leaves the other
// device alone.
TEST_F(WindowInputTest, FlushKeysAndFlushMouseClearBothFlags)
{
    PushKey(window, SDL_SCANCODE_A, true);
    PushButton(window, SDL_BUTTON_MIDDLE, true);
    // This query pumps both presses. Flushing before it would find nothing to clear, and the
    // presses would arrive afterwards.
    EXPECT_TRUE(window->KeyDown(65));
    window->FlushKeys();
    EXPECT_FALSE(window->KeyDown(65));
    EXPECT_FALSE(window->KeyHit(65));
    EXPECT_TRUE(window->MouseDown(3));
    window->FlushMouse();
    EXPECT_FALSE(window->MouseDown(3));
    EXPECT_FALSE(window->MouseHit(3));
}

// Closed works like a hit flag: reading it resets it, and two requests before a read count as one.
// Destroying the window is left to the caller, so its size can still be read.
TEST_F(WindowInputTest, CloseRequestIsReportedOnceAndTheWindowStays)
{
    PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(window->Closed());
    EXPECT_FALSE(window->Closed());
    EXPECT_EQ(1u, TakeQueuedEvents(Event::WindowClose).size());
    EXPECT_EQ(160, window->GetClientWidth());

    PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
    PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(window->Closed());
    EXPECT_FALSE(window->Closed());
}

TEST_F(WindowInputTest, WheelCountsNotches)
{
    PushWheel(window, 1);
    PushWheel(window, 1);
    PushWheel(window, -1);
    PushWheel(window, 3, true);  // a flipped device: away from the user is negative in SDL's numbers
    window->KeyDown(0);
    // Two notches up, one back and a flipped 3 that counts as -3 make -2.
    EXPECT_EQ(1 + 1 - 1 - 3, window->GetMousePosition().z);
    EXPECT_EQ(0, window->MouseZ());
}

TEST_F(WindowInputTest, SizeMoveAndMotionEvents)
{
    PushWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(window->Minimized());
    EXPECT_FALSE(window->Maximized());
    PushWindowEvent(window, SDL_WINDOWEVENT_MAXIMIZED);
    EXPECT_TRUE(window->Maximized());
    EXPECT_FALSE(window->Minimized());
    PushWindowEvent(window, SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(window->Maximized());
    EXPECT_FALSE(window->Minimized());
    std::vector<Event> sizes = TakeQueuedEvents(Event::WindowSize);
    // Minimizing, maximizing and restoring each queue one size event; the last carries the
    // restored 160 x 120.
    ASSERT_EQ(3u, sizes.size());
    EXPECT_EQ(160, sizes[2].x);
    EXPECT_EQ(120, sizes[2].y);

    PushWindowEvent(window, SDL_WINDOWEVENT_MOVED, 30, 40);
    PushMotion(window, 12, 34);
    window->KeyDown(0);
    std::vector<Event> events = TakeQueuedEvents();
    // The size events were taken above, so exactly the move and the motion remain, in the order
    // they were pushed.
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(Event::WindowMove, events[0].id);
    EXPECT_EQ(30, events[0].x);
    EXPECT_EQ(40, events[0].y);
    EXPECT_EQ(Event::MouseMove, events[1].id);
    EXPECT_EQ(12, events[1].x);
    EXPECT_EQ(34, events[1].y);
}

TEST_F(WindowInputTest, EachWindowPumpsOnlyItsOwnEvents)
{
    Window* other = Window::Create("other", 0, 0, 160, 120, Window::Hidden);
    ASSERT_NE(nullptr, other);
    // Q (81) goes to the other window ahead of E (69), so pumping the first window has to pass
    // over an older event without losing it.
    PushKey(other, SDL_SCANCODE_Q, true);
    PushKey(window, SDL_SCANCODE_E, true);
    EXPECT_TRUE(window->KeyDown(69));
    EXPECT_FALSE(window->KeyDown(81));
    std::vector<Event> events = TakeQueuedEvents();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(window, events[0].source);

    // The other window's key waited for it.
    EXPECT_TRUE(other->KeyHit(81));
    EXPECT_FALSE(other->KeyDown(69));
    other->Release();
    // Removes the other window's key event, which would otherwise break the check for an empty
    // queue at the end.
    FlushEvents();

    // Events of a window that is gone are dropped.
    Window* gone = Window::Create("gone", 0, 0, 64, 64, Window::Hidden);
    ASSERT_NE(nullptr, gone);
    PushKey(gone, SDL_SCANCODE_R, true);
    // Released before any query, so the press of R (82) is still waiting when its window goes.
    gone->Release();
    EXPECT_FALSE(window->KeyDown(82));
    EXPECT_TRUE(TakeQueuedEvents().empty());
}

TEST_F(WindowInputTest, AWindowThatIsNeverPumpedKeepsOnlyItsNewestEvents)
{
    // Another window's pumping collects this one's events for it, a limited number.
    Window* other = Window::Create("other", 0, 0, 64, 64, Window::Hidden);
    ASSERT_NE(nullptr, other);
    PushKey(window, SDL_SCANCODE_A, true);
    // 11 rounds of 1000 make 11000 motions behind the first key press, more than are kept for a
    // window that does not pump.
    const int Rounds = 11;
    const int EventsPerRound = 1000;  // well inside SDL's own queue
    for (int round = 0; round < Rounds; ++round)
    {
        for (int i = 0; i < EventsPerRound; ++i) PushMotion(window, i % 160, round);
        // Drains SDL's queue every round, so it is the store kept for the unpumped window that
        // overflows and not SDL's own.
        other->KeyDown(0);
    }
    PushKey(window, SDL_SCANCODE_B, true);
    other->Release();

    // The oldest went: the first key press is lost, the last one is there.
    EXPECT_FALSE(window->KeyDown(65));
    EXPECT_TRUE(window->KeyDown(66));
    std::vector<Event> events = TakeQueuedEvents(Event::KeyDown);
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(66, events[0].data);
}

TEST_F(WindowInputTest, MousePositionInClientCoordinates)
{
    // The only test that moves the display's pointer: read it back at once.
    window->SetMousePosition(10.6f, 20.4f);
    EXPECT_EQ(11, window->MouseX());
    // The form with two arguments rounds to the nearest pixel: 10.6 gives 11 and 20.4 gives 20.
    EXPECT_EQ(20, window->MouseY());
    window->SetMousePosition(10.6f, 20.5f, 7.0f);
    // With a third argument the fraction is cut off instead: 10.6 gives 10 and 20.5 gives 20.
    EXPECT_EQ(10, window->MouseX());
    EXPECT_EQ(20, window->MouseY());
    window->SetMousePosition(3.5f, 0.49f);
    EXPECT_EQ(4, window->MouseX());
    EXPECT_EQ(0, window->MouseY());
    Vec3 position = window->GetMousePosition();
    EXPECT_EQ(4, position.x);
    EXPECT_EQ(0, position.y);
    // The 7 passed as z earlier does not show up here.
    EXPECT_EQ(0, position.z);
}
