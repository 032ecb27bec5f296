#pragma once
#include "graphics/Material.h"

class GraphicsDriver;

// The material of the OpenGL driver: turns a material's fields into GL state
// around one draw. Enable picks the shader (the material's own for the pass,
// an editor shader for the rendering camera's wireframe, solid and textured
// modes, else the driver's default or shadow shader), sets the material
// colours and binds textures 0-15 that the shader samples, then sets
// blending, depth test and writes, culling and the decal offset; Disable
// leaves depth test and writes and culling on, blending and offset off,
// whatever the material was.
class OpenGL2Material : public Material
{
public:
    explicit OpenGL2Material(GraphicsDriver* driver);

    // Path, driver, colours 0 and 1, shaders, textures, blend and shadow modes;
    // the rest as a new material has it.
    Asset* Copy() override;
    void Enable(int flag, int pass) override;
    void Disable() override;
    // The shader of the pass as the rendering camera's render mode chooses it,
    // as that camera draws it (GetDrawingShader); null for none.
    Shader* ChooseShader(int pass);
};
