/*
 * Drives the global event queue: EmitEvent runs the callback and queues a copy, PeekEvent tells
 * whether one waits and WaitEvent takes the oldest. The fixture empties the queue around each
 * test, since it outlives them.
 */
#include "core/Event.h"

#include "core/System.h"
#include "support/TestSupport.h"

namespace {
std::vector<int> seen;
// Runs inside EmitEvent, so ids are recorded even for events the queue later drops.
void RecordEvent(Event* event) { seen.push_back(event->id); }

class EventTest : public ::testing::Test
{
protected:
    void SetUp() override { FlushEvents(); }
    void TearDown() override
    {
        FlushEvents();
        // Without this, later tests that emit events would still be recorded.
        System::SetCallback(System::EventCallbackType, nullptr);
    }
};
}

TEST_F(EventTest, QueueKeepsTheNewestHundredAndCallsTheCallbackForAll)
{
    seen.clear();
    System::SetCallback(System::EventCallbackType, reinterpret_cast<void*>(&RecordEvent));
    EXPECT_FALSE(PeekEvent());
    for (int i = 1; i <= 150; ++i) EmitEvent(Event(i));
    EXPECT_EQ(150u, seen.size());
    int count = 0;
    int first = 0;
    while (PeekEvent())
    {
        Event event = WaitEvent();
        if (count++ == 0) first = event.id;
    }
    EXPECT_EQ(MaxQueuedEvents, count);
    // Of ids 1 to 150 the queue holds the last 100, so the oldest left is 51.
    EXPECT_EQ(51, first);
}

TEST_F(EventTest, FieldsTruncateAndDebugText)
{
    Object window;
    Event event(Event::MouseMove, &window, 3, 2.9f, -2.9f, 0.5f);
    EXPECT_EQ(2, event.x);
    EXPECT_EQ(-2, event.y);
    // Truncation goes toward zero: 2.9 gives 2, -2.9 gives -2 and 0.5 gives 0.
    EXPECT_EQ(0, event.z);
    EXPECT_EQ("{id=12,source=" + Object::GetAddress(&window) + ",data=3,x=2,y=-2,z=0}", event.Debug());
    EXPECT_EQ("{id=0,source=0x00000000,data=0,x=0,y=0,z=0}", Event().Debug());
    EXPECT_EQ("Event", event.GetClassName());
}

TEST_F(EventTest, WaitingOnAnEmptyQueueIsAnError)
{
    EmitEvent(Event(Event::KeyDown, nullptr, 65));
    EXPECT_TRUE(PeekEvent());
    Event event = WaitEvent();
    EXPECT_EQ(Event::KeyDown, event.id);
    EXPECT_EQ(65, event.data);
    EXPECT_FALSE(PeekEvent());
    PrintCapture capture;
    EXPECT_ENGINE_ERROR(WaitEvent(), "Event queue error.");
}

// Queued copies and the event's own source turn null when the window goes: no
// event names a dead object, and none keeps its window alive.
TEST_F(EventTest, EveryCopyDropsASourceThatIsDestroyed)
{
    Object* window = new Object;
    Event event(Event::WindowClose, window);
    EmitEvent(event);
    Event copy = event;
    Event assigned;
    assigned = event;
    // Four events name the window by now, the queued one included, yet the count is still the
    // creator's 1.
    EXPECT_EQ(1, window->GetRefCount());
    window->Release();
    EXPECT_EQ(nullptr, event.source);
    EXPECT_EQ(nullptr, copy.source);
    EXPECT_EQ(nullptr, assigned.source);
    EXPECT_EQ(nullptr, WaitEvent().source);
    EXPECT_EQ("{id=4,source=0x00000000,data=0,x=0,y=0,z=0}", event.Debug());
}
