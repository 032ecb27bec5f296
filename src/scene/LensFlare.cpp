/*
 * Makes lens flares that count as drawable.
 */
#include "scene/LensFlare.h"

LensFlare* LensFlare::Create(Entity* parent)
{
    LensFlare* flare = new LensFlare;
    flare->SetParent(parent, true);
    return flare;
}

LensFlare::LensFlare()
{
    SetClass(LensFlareClass);
    drawcounted = true;
    // At 0 the octree's visibility walk would skip the flare.
    renderables = 1;
}
