#include "app/Defaults.h"

#include "bindings/EngineBindings.h"
#include "files/DriverRegistry.h"
#include "graphics/opengl/OpenGL4GraphicsDriver.h"
#include "navigation/NavMesh.h"
#include "network/enet/ENetNetworkDriver.h"
#include "physics/bullet/BulletPhysicsDriver.h"
#include "scene/SceneClasses.h"
#include "scripting/Interpreter.h"
#include "sound/openal/OpenALSoundDriver.h"

void RegisterDefaults()
{
    DriverRegistry<GraphicsDriver>::SetDefault<OpenGL4GraphicsDriver>();
    DriverRegistry<NetworkDriver>::SetDefault<ENetNetworkDriver>();
    DriverRegistry<PhysicsDriver>::SetDefault<BulletPhysicsDriver>();
    DriverRegistry<SoundDriver>::SetDefault<OpenALSoundDriver>();
    SceneClasses::Register();
    NavMesh::Register();
    Interpreter::SetApiOpener(tolua_engine_open);
}
