#pragma once

// Registers the program's drivers: the implementation each driver family makes
// when none is current (files/DriverRegistry.h). The game program calls it
// first thing; test and benchmark programs call it from their main, so that
// they run the drivers the game runs.
void RegisterDefaultDrivers();
