#include "app/Defaults.h"

#include "bindings/EngineBindings.h"
#include "files/DriverRegistry.h"
#include "graphics/opengl/OpenGL4GraphicsDriver.h"
#include "network/enet/ENetNetworkDriver.h"
#include "scene/SceneClasses.h"
#include "scripting/Interpreter.h"

void RegisterDefaults()
{
    DriverRegistry<GraphicsDriver>::SetDefault<OpenGL4GraphicsDriver>();
    DriverRegistry<NetworkDriver>::SetDefault<ENetNetworkDriver>();
    // LATER(physics): the Bullet driver (physics/bullet/) registers here as the physics default.
    // LATER(sound): the OpenAL driver (sound/openal/) registers here as the sound default.
    SceneClasses::Register();
    Interpreter::SetApiOpener(tolua_engine_open);
}
