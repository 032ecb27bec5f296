/*
 * Runs an entry function on a std::thread and passes its result back through fields guarded by a
 * mutex. Create marks the thread as running, Run stores the result and clears the mark under one
 * lock, and the destructor joins before the fields go away.
 */
#include "core/Thread.h"

#include <system_error>

Thread::Thread() : mutex(Ref<Mutex>::Adopt(Mutex::Create()))
{
}

Thread::~Thread()
{
    Wait();
}

Thread* Thread::Create(EntryFunction entry, void* argument)
{
    Thread* thread = new Thread;
    // Set before the thread starts; set afterwards, it could overwrite the 0 that a quick entry
    // function leaves in Run.
    thread->state = 1;
    thread->entry = entry;
    thread->argument = argument;
    try
    {
        thread->handle = std::thread(&Thread::Run, thread);
    }
    catch (const std::system_error&)
    {
        thread->state = 0;  // nothing to wait for
        delete thread;
        return nullptr;
    }
    return thread;
}

void Thread::Run()
{
    int value = entry(argument);
    mutex->Lock();
    result = value;
    state = 0;
    mutex->Unlock();
}

void Thread::Wait()
{
    // A second call finds nothing to join and returns.
    if (handle.joinable()) handle.join();
    mutex->Lock();
    state = 0;
    mutex->Unlock();
}

int Thread::GetState()
{
    mutex->Lock();
    int current = state;
    mutex->Unlock();
    return current;
}

int Thread::GetResult()
{
    if (GetState() == 1) return 0;
    mutex->Lock();
    int value = result;
    mutex->Unlock();
    return value;
}
