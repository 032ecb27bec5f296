#pragma once
#include <condition_variable>
#include <mutex>

// How tile builds on worker threads tell the main thread that one is over,
// so that the main thread sleeps while all builds run instead of polling
// them. A worker notifies after it has set its tile's finished flag; the main
// thread waits, then looks at the flags of the builds under way.
class NavBuildSignal
{
public:
    // Worker: one build is over.
    void Notify()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++notices;
        }
        wakeup.notify_one();
    }

    // Main thread: returns once a build was over since the last Wait returned
    // (at once when one was already), and forgets the notices.
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        wakeup.wait(lock, [this] { return notices > 0; });
        notices = 0;
    }

private:
    std::mutex mutex;
    std::condition_variable wakeup;
    int notices = 0;  // guarded by mutex
};
