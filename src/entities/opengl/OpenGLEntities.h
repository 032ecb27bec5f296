#pragma once

// The OpenGL driver's entity kinds: the driver makes cameras, lights and
// models, which live above it, through graphics/opengl/OpenGLEntityKinds.h.
namespace OpenGLEntities {
// Fills that table with this folder's cameras and lights and the plain model.
void Register();
}
