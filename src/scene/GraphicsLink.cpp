/*
 * Looks the driver up at each call and keeps no copy.
 */
#include "scene/GraphicsLink.h"

#include "graphics/GraphicsDriver.h"

GraphicsDriver* SceneGraphicsDriver()
{
    return GraphicsDriver::GetCurrent();
}
