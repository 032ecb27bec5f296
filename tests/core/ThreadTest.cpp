#include "core/Thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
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

int ReturnSeven(void*)
{
    return 7;
}

// Caps the address space just above what the process uses, so that no new
// thread can get a stack; exits 0 when Thread::Create then gives null.
void CreateWithoutRoomForAStack()
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (1 << 20);
    rlimit cap = {limit, limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0) std::exit(2);
    std::exit(Thread::Create(ReturnSeven, nullptr) == nullptr ? 0 : 1);
}
}

TEST(ThreadDeathTest, CreateGivesNullWhenNoThreadCanStart)
{
    if (SanitizerBuild)
        GTEST_SKIP() << "The address sanitizer maps terabytes of shadow memory: an address-space cap "
                        "just above the process's use leaves it no room to run at all.";
    // A fresh process: no cached stacks of earlier threads to reuse.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CreateWithoutRoomForAStack(), testing::ExitedWithCode(0), "");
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
