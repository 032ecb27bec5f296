/*
 * Hands the engine its concrete choices in one pass: a driver class per family, then the scene,
 * entity and navigation registrations, then the script API opener and the context hooks. No result
 * is checked or returned.
 */
#include "app/Defaults.h"

#include "bindings/EngineBindings.h"
#include "entities/EntityClasses.h"
#include "entities/opengl/OpenGLEntities.h"
#include "files/DriverRegistry.h"
#include "graphics/ContextHooks.h"
#include "graphics/opengl/OpenGL4GraphicsDriver.h"
#include "navigation/NavMesh.h"
#include "network/enet/ENetNetworkDriver.h"
#include "physics/bullet/BulletPhysicsDriver.h"
#include "scene/SceneClasses.h"
#include "scripting/Interpreter.h"
#include "sound/openal/OpenALSoundDriver.h"
#include "steam/Steamworks.h"

namespace {
// The store integration sits beside graphics, not below it: the program, which
// sees both, hands the windows' contexts its controller poll and screenshot library.
void RegisterStoreHooks()
{
    // Plain assignment into the shared hooks: a function already set there is replaced, not
    // chained.
    ContextHooks::current.beforesync = Steamworks::UpdateControllers;
    ContextHooks::current.screenshotwritten = Steamworks::AddScreenshot;
}
}

void RegisterDefaults()
{
    DriverRegistry<GraphicsDriver>::SetDefault<OpenGL4GraphicsDriver>();
    DriverRegistry<NetworkDriver>::SetDefault<ENetNetworkDriver>();
    DriverRegistry<PhysicsDriver>::SetDefault<BulletPhysicsDriver>();
    DriverRegistry<SoundDriver>::SetDefault<OpenALSoundDriver>();
    OpenGLEntities::Register();
    SceneClasses::Register();
    EntityClasses::Register();
    NavMesh::Register();
    // The opener is passed, not called: it has to be in place before the Lua state that runs the
    // game script is made.
    Interpreter::SetApiOpener(tolua_engine_open);
    RegisterStoreHooks();
}
