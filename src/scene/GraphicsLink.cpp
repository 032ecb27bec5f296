#include "scene/GraphicsLink.h"

GraphicsDriver* SceneGraphicsDriver()
{
    // The graphics driver family is not part of this build yet: worlds and
    // entities record no driver until it is.
    return nullptr;
}
