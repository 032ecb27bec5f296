#pragma once
#include <thread>

#include "core/Mutex.h"
#include "core/Object.h"
#include "core/Ref.h"

// Runs one entry function on its own thread and keeps its result and running
// state under its own mutex. Releasing a running thread waits for it.
class Thread : public Object
{
public:
    using EntryFunction = int (*)(void* argument);

    // A running thread, or null when it could not be started.
    static Thread* Create(EntryFunction entry, void* argument);

    ~Thread() override;
    std::string GetClassName() const override { return "Thread"; }
    // Blocks until the entry function has returned.
    virtual void Wait();
    // 1 while the entry function runs, else 0.
    virtual int GetState();
    // 0 while running, else the entry function's result.
    virtual int GetResult();

private:
    Thread();
    void Run();

    void* argument = nullptr;
    int result = 0;
    int state = 0;
    std::thread handle;
    Ref<Mutex> mutex;  // guards result and state
    EntryFunction entry = nullptr;
};
