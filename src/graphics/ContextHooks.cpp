/*
 * Defines the shared hook table, whose entries start out null.
 */
#include "graphics/ContextHooks.h"

ContextHooks ContextHooks::current;
