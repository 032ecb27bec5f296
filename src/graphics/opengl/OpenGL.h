#pragma once
// OpenGL through GLEW. Only the OpenGL driver's own files include this header.
#include <GL/glew.h>

#include <string>

class OpenGL2Context;
class Texture;
class Vec4;
class Window;

// Reports "OpenGL error " and the error's name through Debug::Error when GL recorded an error.
void CheckGLError();
std::string GetGLErrorString(GLenum code);
GLint GetGLInteger(GLenum name);
// Row lengths and byte alignments of pixel transfers, set before each one.
void SetPixelTransfer(int rowlength);

// Sets up blending for a 2-D blend mode (GraphicsDriver::Alpha ...); Solid,
// and modes the engine does not know, set up none.
void ApplyBlendMode(int mode);
// Does what waits for the next use of the GL: shows the window's finished
// frame (OpenGL2Context::Sync), then draws the 2-D shapes gathered so far
// (DrawingBatch). Everything that reaches the GL in another way calls it
// first: a draw, a change of the GL state or of a texture, a read-back, a
// switch of target or of GL context.
void FlushDrawing();
// The texture the gathered 2-D shapes read on unit 0; null when none do.
Texture* GetDrawingTexture();

// The GL clear bits for Buffer::Color and Buffer::Depth.
GLbitfield GetClearMask(int components);
// Clears the bound render target to the colour; depth writes are on for the clear only.
void ClearBoundTarget(GLbitfield mask, const Vec4& color);

// A default context on the window with the GL entry points loaded through
// GLEW; it stays current. Null when either fails.
void* CreateHelperGLContext(Window* window);
// A forward-compatible core context of the version on the window, sharing its
// objects with share's context (when given) and current on success; null on
// failure, with the previous context current again.
void* CreateGLContext(Window* window, OpenGL2Context* share, int major, int minor, int samples);
void DeleteGLContext(void* glcontext);
// Leaves the current GL context holding no textures on any unit and no frame
// or array buffer bound.
void ReleaseBindings();
// Puts back the drawing state a new GL context starts with, wherever the engine changes it.
void ResetDrawingState();
