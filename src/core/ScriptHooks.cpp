#include "core/ScriptHooks.h"

// Constant-initialised to nulls before any code runs.
ScriptHooks ScriptHooks::current;
