#include "app/Defaults.h"

#include "bindings/EngineBindings.h"
#include "entities/EntityClasses.h"
#include "entities/Model.h"
#include "entities/opengl/OpenGL4Camera.h"
#include "entities/opengl/OpenGL4DirectionalLight.h"
#include "entities/opengl/OpenGL4PointLight.h"
#include "entities/opengl/OpenGL4SpotLight.h"
#include "files/DriverRegistry.h"
#include "graphics/ContextHooks.h"
#include "graphics/opengl/OpenGL4GraphicsDriver.h"
#include "graphics/opengl/OpenGLEntityKinds.h"
#include "navigation/NavMesh.h"
#include "network/enet/ENetNetworkDriver.h"
#include "physics/bullet/BulletPhysicsDriver.h"
#include "scene/SceneClasses.h"
#include "scripting/Interpreter.h"
#include "sound/openal/OpenALSoundDriver.h"
#include "steam/Steamworks.h"

void RegisterDefaults()
{
    DriverRegistry<GraphicsDriver>::SetDefault<OpenGL4GraphicsDriver>();
    DriverRegistry<NetworkDriver>::SetDefault<ENetNetworkDriver>();
    DriverRegistry<PhysicsDriver>::SetDefault<BulletPhysicsDriver>();
    DriverRegistry<SoundDriver>::SetDefault<OpenALSoundDriver>();
    OpenGLEntityKinds::current.camera = OpenGL4Camera::Make;
    OpenGLEntityKinds::current.model = [] { return new Model; };
    OpenGLEntityKinds::current.directionallight = OpenGL4DirectionalLight::Make;
    OpenGLEntityKinds::current.pointlight = OpenGL4PointLight::Make;
    OpenGLEntityKinds::current.spotlight = OpenGL4SpotLight::Make;
    SceneClasses::Register();
    EntityClasses::Register();
    NavMesh::Register();
    Interpreter::SetApiOpener(tolua_engine_open);
    ContextHooks::current.beforesync = Steamworks::UpdateControllers;
    ContextHooks::current.screenshotwritten = Steamworks::AddScreenshot;
}
