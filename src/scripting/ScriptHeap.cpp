#include "scripting/ScriptHeap.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <lua.hpp>

#include "core/Time.h"

namespace {
// A full collection predicted to take less than this runs at a resume.
constexpr double CheapCollectionMs = 1.0;
// The cost per byte is the least of the last readings of full collections:
// a collection the system paused must not make a small heap count as slow,
// while one that is slow reads so every time.
constexpr int CostReadings = 4;
// While the heap is stepped, a full collection predicted to take less than
// this is tried again every so many resumes, so that a heap near the limit
// (or one read slow by chance) gets back to full collections.
constexpr double RetryCollectionMs = 4.0;
constexpr int ResumesBetweenRetries = 120;
constexpr size_t StepUnitBytes = 1024;  // lua_gc's step sizes count kilobytes

ScriptHeap::Statistics statistics;
bool changed = true;             // since the last full collection
size_t allocatedsinceresume = 0; // bytes
double costs[CostReadings];      // ms per byte, the last readings, oldest replaced first
int readings = 0;                // how many of them were taken
int steppedresumes = 0;          // since the last full collection

// A full collection at today's heap size, in milliseconds.
double PredictedCollectionMs()
{
    if (readings == 0) return 0;
    const double cost = *std::min_element(costs, costs + std::min(readings, CostReadings));
    return cost * static_cast<double>(statistics.bytes);
}

bool FullCollectionIsCheap()
{
    const double predicted = PredictedCollectionMs();
    if (predicted < CheapCollectionMs) return true;
    return steppedresumes >= ResumesBetweenRetries && predicted < RetryCollectionMs;
}
}

void* ScriptHeap::Allocate(void*, void* block, size_t oldsize, size_t newsize)
{
    if (newsize == 0)
    {
        std::free(block);
        statistics.bytes -= oldsize;
        return nullptr;
    }
    void* moved = std::realloc(block, newsize);
    if (moved == nullptr) return nullptr;
    statistics.bytes = statistics.bytes - oldsize + newsize;
    if (newsize > oldsize)
    {
        allocatedsinceresume += newsize - oldsize;
        changed = true;
        statistics.peakbytes = std::max(statistics.peakbytes, statistics.bytes);
    }
    return moved;
}

void ScriptHeap::NoteChange()
{
    changed = true;
}

void ScriptHeap::CollectFully(lua_State* L)
{
    // Finalizers run by the collection may drop and allocate: that counts for the next.
    changed = false;
    const size_t before = statistics.bytes;
    const double start = Time::PreciseMillisecs();
    lua_gc(L, LUA_GCCOLLECT, 0);
    const double elapsed = Time::PreciseMillisecs() - start;
    costs[readings % CostReadings] = elapsed / static_cast<double>(std::max<size_t>(before, 1));
    ++readings;
    statistics.livebytes = statistics.bytes;
    ++statistics.fullcollections;
    allocatedsinceresume = 0;
    steppedresumes = 0;
}

void ScriptHeap::CollectAtResume(lua_State* L)
{
    if (!changed)
    {
        allocatedsinceresume = 0;
        return;
    }
    if (FullCollectionIsCheap())
    {
        CollectFully(L);
        return;
    }
    const size_t kilobytes = (allocatedsinceresume + StepUnitBytes - 1) / StepUnitBytes;
    allocatedsinceresume = 0;
    lua_gc(L, LUA_GCSTEP, static_cast<int>(std::min<size_t>(kilobytes, static_cast<size_t>(std::numeric_limits<int>::max()))));
    ++statistics.steps;
    ++steppedresumes;
}

void ScriptHeap::Reset()
{
    statistics = Statistics();
    changed = true;
    allocatedsinceresume = 0;
    readings = 0;
    steppedresumes = 0;
}

const ScriptHeap::Statistics& ScriptHeap::GetStatistics()
{
    return statistics;
}

void ScriptHeap::ResetStatistics()
{
    statistics.peakbytes = statistics.bytes;
    statistics.fullcollections = 0;
    statistics.steps = 0;
}
