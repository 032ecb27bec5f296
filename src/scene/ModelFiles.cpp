/*
 * Passes model loads on to one registered function.
 */
#include "scene/ModelFiles.h"

namespace {
// Shared by the whole program; a later SetLoader replaces it.
ModelFiles::Loader loader = nullptr;
}

void ModelFiles::SetLoader(Loader registered)
{
    loader = registered;
}

Entity* ModelFiles::Load(const std::string& path, int flags)
{
    if (loader == nullptr) return nullptr;
    return loader(path, flags);
}
