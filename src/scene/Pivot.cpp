/*
 * Makes, duplicates and serialises a node that adds no state of its own, so Entity's copying and
 * record code does the work.
 */
#include "scene/Pivot.h"

Pivot* Pivot::Create(Entity* parent)
{
    Pivot* pivot = new Pivot;
    if (parent != nullptr) pivot->SetParent(parent, false);
    pivot->UpdateOctree(false);
    return pivot;
}

Pivot::Pivot()
{
    SetClass(PivotClass);
}

Entity* Pivot::Copy(bool recursive)
{
    Pivot* pivot = new Pivot;
    CopyTo(pivot, 1);
    if (recursive) CopyKids(pivot, 1);
    return pivot;
}

Entity* Pivot::Instance(bool recursive)
{
    Pivot* pivot = Create();
    CopyTo(pivot, 0);
    if (recursive) CopyKids(pivot, 0);
    return pivot;
}

void Pivot::Write(Stream* stream)
{
    Entity::Write(stream);
    WriteKids(stream);
}

bool Pivot::ReadRecord(Stream* stream)
{
    // The children follow the entity's own record, so a failed record stops the read before them.
    return Entity::ReadRecord(stream) && ReadKidsRecord(stream);
}
