#pragma once

// Plugs the game program's implementations into the engine: the default
// driver of each family (files/DriverRegistry.h), the entity classes object
// streams can make, the navigation mesh every world makes, and the script API
// every new Lua state receives. The
// game program calls it first thing; test and benchmark programs call it from
// their main, so that they run what the game runs.
void RegisterDefaults();
