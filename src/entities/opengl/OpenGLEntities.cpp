/*
 * Stores one factory per entity kind in the shared current table; calling it again just assigns
 * the same factories.
 */
#include "entities/opengl/OpenGLEntities.h"

#include "entities/Model.h"
#include "entities/opengl/OpenGL4Camera.h"
#include "entities/opengl/OpenGL4DirectionalLight.h"
#include "entities/opengl/OpenGL4PointLight.h"
#include "entities/opengl/OpenGL4SpotLight.h"
#include "graphics/opengl/OpenGLEntityKinds.h"

void OpenGLEntities::Register()
{
    OpenGLEntityKinds::current.camera = OpenGL4Camera::Make;
    // The plain Model is created directly, while the other kinds pass their class's static Make.
    OpenGLEntityKinds::current.model = [] { return new Model; };
    OpenGLEntityKinds::current.directionallight = OpenGL4DirectionalLight::Make;
    OpenGLEntityKinds::current.pointlight = OpenGL4PointLight::Make;
    OpenGLEntityKinds::current.spotlight = OpenGL4SpotLight::Make;
}
