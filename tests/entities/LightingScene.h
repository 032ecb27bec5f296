#pragma once
// The scene of the lighting and shadow tests: one camera at the origin
// looking along +z over a world of white, matte models.
#include <string>
#include <vector>

#include "entities/Model.h"
#include "entities/opengl/OpenGL4Camera.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Material.h"
#include "scene/World.h"

namespace LightingSceneSize {
const int Width = 160;
const int Height = 120;
}

// A post-effect shader whose picture is the colour expression of "source",
// the previous picture (unit 1) at the pixel; a window shows the frame
// buffer's picture upright.
inline std::string PostEffectShader(const std::string& color)
{
    return R"(@OpenGL4.Vertex
#version 400
uniform mat4 projectionmatrix;
uniform vec2 offset;
uniform vec2 position[4];
in vec3 vertex_position;
void main()
{
    gl_Position = projectionmatrix * vec4(position[int(vertex_position.x)] + offset, 0.0, 1.0);
}
@OpenGL4.Fragment
#version 400
uniform sampler2D texture1;
uniform vec2 buffersize;
uniform int isbackbuffer;
out vec4 fragData0;
void main()
{
    ivec2 coord = ivec2(gl_FragCoord.xy);
    if (isbackbuffer != 0) coord.y = int(buffersize.y) - 1 - coord.y;
    vec3 source = texelFetch(texture1, coord, 0).rgb;
    fragData0 = vec4()" + color + R"(, 1.0);
}
)";
}

// A world seen by one camera at the origin looking along +z, with white,
// matte models (no specular light) and a blue background.
class LightingScene
{
public:
    LightingScene(int width = LightingSceneSize::Width, int height = LightingSceneSize::Height)
        : window(width, height), width(width), height(height)
    {
        world = World::Create();
        world->SetAmbientLight(0.2f);
        camera = static_cast<OpenGL4Camera*>(Camera::Create());
        camera->SetRange(0.1f, 100);
        camera->SetClearColor(0, 0, 1, 1);
        material = Material::Create();
        material->SetColor(1, 1, 1, 1, 0);
        material->SetColor(0, 0, 0, 0, 1);
    }
    ~LightingScene()
    {
        window.context->Enable();
        for (Entity* entity : entities) entity->Release();
        camera->Release();
        material->Release();
        world->Release();
        World::SetCurrent(nullptr);
    }
    LightingScene(const LightingScene&) = delete;
    LightingScene& operator=(const LightingScene&) = delete;

    // A white box of the given size at (x, y, z), turned about y by yaw degrees.
    Model* AddBox(float sx, float sy, float sz, float x, float y, float z, float yaw = 0)
    {
        Model* box = Model::Box(sx, sy, sz);
        box->SetMaterial(material);
        box->SetPosition(x, y, z);
        box->SetRotation(0, yaw, 0);
        entities.push_back(box);
        return box;
    }
    template <class T>
    T* Add(T* entity)
    {
        entities.push_back(entity);
        return entity;
    }
    // Renders the world into the window (true) or into a frame buffer of the window's size.
    std::vector<unsigned char> Render(bool intowindow)
    {
        if (intowindow)
        {
            window.context->Enable();
            world->Render();
            return ReadColor(window.context);
        }
        Ref<Buffer> buffer = Ref<Buffer>::Adopt(Buffer::Create(width, height, 1, 1));
        buffer->Enable();
        world->Render();
        std::vector<unsigned char> pixels = ReadColor(buffer);
        window.context->Enable();
        return pixels;
    }

    ShaderFolder shaders;
    WindowContext window;
    World* world = nullptr;
    OpenGL4Camera* camera = nullptr;
    Material* material = nullptr;
    int width;
    int height;
    std::vector<Entity*> entities;
};
