#include "core/Thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/Mutex.h"
#include "support/TestSupport.h"

namespace {
// A gate the test opens to let a thread's entry function return.
struct Gate
{
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    void Open()
    {
        std::lock_guard<std::mutex> guard(lock);
        open = true;
        changed.notify_all();
    }
    void WaitOpen()
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return open; });
    }
};

int WaitForGateThenReturnSeven(void* argument)
{
    static_cast<Gate*>(argument)->WaitOpen();
    return 7;
}
}

TEST(Thread, StateAndResultFollowTheEntryFunction)
{
    Gate gate;
    Thread* thread = Thread::Create(WaitForGateThenReturnSeven, &gate);
    ASSERT_NE(nullptr, thread);
    EXPECT_EQ(1, thread->GetState());
    EXPECT_EQ(0, thread->GetResult());
    gate.Open();
    thread->Wait();
    EXPECT_EQ(0, thread->GetState());
    EXPECT_EQ(7, thread->GetResult());
    thread->Wait();  // waiting twice is harmless
    thread->Release();
}

TEST(Thread, ReleasingARunningThreadWaitsForIt)
{
    Gate gate;
    Thread* thread = Thread::Create(WaitForGateThenReturnSeven, &gate);
    ASSERT_NE(nullptr, thread);
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.Open();
    });
    thread->Release();  // blocks until the entry function returned
    EXPECT_TRUE(gate.open);
    opener.join();
}

TEST(Mutex, IsReentrantAndExcludesOtherThreads)
{
    Mutex* mutex = Mutex::Create();
    mutex->Lock();
    mutex->Lock();
    std::atomic<bool> acquired{false};
    std::thread other([&] {
        mutex->Lock();
        acquired = true;
        mutex->Unlock();
    });
    mutex->Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(acquired) << "one unlock of two keeps the lock";
    mutex->Unlock();
    other.join();
    EXPECT_TRUE(acquired);
    mutex->Release();
}
