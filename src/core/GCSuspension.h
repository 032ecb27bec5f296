#pragma once
#include "core/System.h"

// One of the engine's own suspensions of garbage collection, for its
// lifetime: around work that calls scripts while it holds objects. Objects
// released meanwhile wait; whatever the scripts do to the collection
// (System:GCResume, System:CollectGarbage), nothing is deleted before the end
// of the last such suspension, which collects Lua's garbage and deletes them
// (System::BeginEngineSuspension, System::EndEngineSuspension).
class GCSuspension
{
public:
    // Whether outright deletions (World::Clear(true)) wait for the end as
    // well: for work that holds what no reference holds (a render's batches
    // and camera, a physics step's contacts and characters, a walk's camera,
    // a scene load's models). Other work survives them as it is.
    enum Deletions
    {
        DeletionsAtOnce,
        DeletionsPostponed,
    };

    explicit GCSuspension(Deletions deletions = DeletionsAtOnce) : postpone(deletions == DeletionsPostponed)
    {
        System::BeginEngineSuspension(postpone);
    }
    ~GCSuspension() { System::EndEngineSuspension(postpone); }
    GCSuspension(const GCSuspension&) = delete;
    GCSuspension& operator=(const GCSuspension&) = delete;

private:
    bool postpone;
};
