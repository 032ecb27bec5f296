#pragma once

// The entity kinds of this folder in the object stream's class-id registry
// (Object::RegisterClass) and the scene's model file loader
// (scene/ModelFiles.h), registered by the program at start like the scene's
// (SceneClasses::Register). Calling it again changes nothing.
namespace EntityClasses
{
void Register();
}
