#pragma once

// The scene's classes in the object stream's class-id registry
// (Object::RegisterClass), and the scene's entries of the graphics layer's
// SceneHooks. Not a static registration: the linker drops the
// initialisers of an object file that nothing references, so the program
// calls Register at start, before anything reads an object stream. Calling it
// again changes nothing.
namespace SceneClasses
{
void Register();
}
