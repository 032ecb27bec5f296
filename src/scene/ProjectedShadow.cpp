/*
 * Keeps one factory pointer for the whole program and hands what it makes to the caller, who owns
 * it.
 */
#include "scene/ProjectedShadow.h"

namespace {
ProjectedShadow::Factory factory = nullptr;
}

void ProjectedShadow::SetFactory(Factory registered)
{
    factory = registered;
}

std::unique_ptr<ProjectedShadow> ProjectedShadow::Create(Entity* owner)
{
    if (factory == nullptr) return nullptr;
    return std::unique_ptr<ProjectedShadow>(factory(owner));
}
