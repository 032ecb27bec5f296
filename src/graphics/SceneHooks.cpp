/*
 * Defines the one table of scene callbacks, which starts out empty.
 */
#include "graphics/SceneHooks.h"

SceneHooks SceneHooks::current;
