#pragma once
#include <cstddef>

struct lua_State;

// The Lua state's memory and when it is collected. The end of a garbage-
// collection suspension (System::GCResume reaching zero) runs, every frame:
// - nothing, when the state cannot have made garbage since the last full
//   collection: nothing was allocated, no script ran, and engine code dropped
//   no value from the stack or a table (the stack and table operations of
//   Interpreter and ScriptStackGuard note such drops);
// - a full collection while one is cheap: the engine clock's readings of the
//   last full collections, per byte of heap, put it under a millisecond at
//   today's heap size (the least of the last few readings counts, so that a
//   pause of the system does not count against a small heap; a heap near the
//   limit is tried again now and then). Small and ordinary games get a full
//   collection each frame, so a value scripts dropped is finalized before the
//   frame returns;
// - otherwise one incremental step, sized to what was allocated since the
//   last resume, so that a large heap stays bounded without a frame stall.
// An explicit collection (System::CollectGarbage) is always full.
namespace ScriptHeap
{
// The state's allocator (lua_newstate): counts what it holds.
void* Allocate(void* context, void* block, size_t oldsize, size_t newsize);
// Something may have become garbage without an allocation.
void NoteChange();
// A full collection, timed with the engine clock.
void CollectFully(lua_State* state);
// The collection at the end of a suspension (see above).
void CollectAtResume(lua_State* state);
// Forgets the counts of a closed state.
void Reset();

struct Statistics
{
    size_t bytes = 0;          // in use now
    size_t peakbytes = 0;      // the most in use since the counts were reset
    size_t livebytes = 0;      // in use right after the last full collection
    int fullcollections = 0;   // since the counts were reset
    int steps = 0;             // incremental steps since the counts were reset
};
const Statistics& GetStatistics();
// Starts the peak and the counts of collections afresh.
void ResetStatistics();
}
