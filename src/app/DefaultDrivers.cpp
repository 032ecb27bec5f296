#include "app/DefaultDrivers.h"

#include "files/DriverRegistry.h"
#include "graphics/opengl/OpenGL4GraphicsDriver.h"
#include "network/enet/ENetNetworkDriver.h"

void RegisterDefaultDrivers()
{
    DriverRegistry<GraphicsDriver>::SetDefault<OpenGL4GraphicsDriver>();
    DriverRegistry<NetworkDriver>::SetDefault<ENetNetworkDriver>();
    // LATER(physics): the Bullet driver (physics/bullet/) registers here as the physics default.
    // LATER(sound): the OpenAL driver (sound/openal/) registers here as the sound default.
}
