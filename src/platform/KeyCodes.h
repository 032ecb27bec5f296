#pragma once

// Translation of SDL's key and button numbers into the codes the engine and
// its scripts use: Win32 virtual-key codes and the window's button numbers.
namespace KeyCodes
{
// The virtual-key code (1-255) of an SDL scancode; 0 for a key without one.
// Both shift, control and alt keys give the generic codes 16, 17 and 18, and
// the keypad's Enter gives Enter (13), as Win32 key messages report them.
int FromScancode(int scancode);

// The window's button number (1 left, 2 right, 3 middle, 4 second extra,
// 5 first extra) of an SDL button; 0 for any other button.
int FromMouseButton(int sdlbutton);
}
