#pragma once
#include <string>

class Entity;

// Model files as the scene reads them. The model file reader sits above the
// scene (entities/ModelFactory.h): that folder registers its loader with the
// program's classes (EntityClasses::Register), and without one no file loads.
namespace ModelFiles
{
// Loads the model file at path with the asset flags, one reference for the caller; null when it cannot be loaded.
using Loader = Entity* (*)(const std::string& path, int flags);

// Null registers none.
void SetLoader(Loader loader);
// The root of the model file at path, one reference for the caller; null
// (after the loader's error line) when it cannot be loaded or no loader is registered.
Entity* Load(const std::string& path, int flags);
}
