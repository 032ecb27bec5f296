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
// a collection the system paused (the engine clock reads more than it took)
// must not make a small heap count as slow, while one that is slow reads so
// every time. (The clock counts whole milliseconds: a collection shorter than
// one reads 0 as often as it is short.)
constexpr int CostReadings = 4;
constexpr size_t StepUnitBytes = 1024;  // lua_gc's step sizes count kilobytes

ScriptHeap::Statistics statistics;
bool changed = true;             // since the last full collection
size_t allocatedsinceresume = 0; // bytes
double costs[CostReadings];      // ms per byte, the last readings, oldest replaced first
int readings = 0;                // how many of them were taken

bool FullCollectionIsCheap()
{
    if (readings == 0) return true;
    const double cost = *std::min_element(costs, costs + std::min(readings, CostReadings));
    return cost * static_cast<double>(statistics.bytes) < CheapCollectionMs;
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
    const uint32_t start = Time::Millisecs();
    lua_gc(L, LUA_GCCOLLECT, 0);
    const double elapsed = static_cast<double>(Time::Millisecs() - start);
    costs[readings % CostReadings] = elapsed / static_cast<double>(std::max<size_t>(before, 1));
    ++readings;
    statistics.livebytes = statistics.bytes;
    ++statistics.fullcollections;
    allocatedsinceresume = 0;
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
}

void ScriptHeap::Reset()
{
    statistics = Statistics();
    changed = true;
    allocatedsinceresume = 0;
    readings = 0;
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
