#pragma once
#include <mutex>

#include "core/Object.h"

// A re-entrant lock: the holder may lock it again and must unlock it as often.
class Mutex : public Object
{
public:
    static Mutex* Create() { return new Mutex; }

    std::string GetClassName() const override { return "Mutex"; }
    virtual void Lock() { mutex.lock(); }
    virtual void Unlock() { mutex.unlock(); }

private:
    std::recursive_mutex mutex;
};
