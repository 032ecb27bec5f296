#pragma once
#include "core/System.h"

// Suspends garbage collection for its lifetime: objects released meanwhile
// wait, and the end of the last suspension collects Lua's garbage and deletes
// them (System::GCSuspend, System::GCResume).
class GCSuspension
{
public:
    GCSuspension() { System::GCSuspend(); }
    ~GCSuspension() { System::GCResume(); }
    GCSuspension(const GCSuspension&) = delete;
    GCSuspension& operator=(const GCSuspension&) = delete;
};
