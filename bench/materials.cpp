// A material's render state around each draw: Enable and Disable of an
// alpha-blended material with a texture and the model shader, against setting
// the same GL state directly (program, the two colour uniforms, the texture
// on unit 0, blending, and back to the neutral state) in the same context and
// run. No draw calls: what is measured is the state work per draw.
// Run under a display (xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/bench_materials).
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <filesystem>
#include <memory>

#include "core/Ref.h"
#include "core/System.h"
#include "graphics/Context.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGL2Shader.h"
#include "graphics/opengl/OpenGL2Texture.h"
#include "platform/Window.h"
#include "support/TestSupport.h"

namespace {
const int DrawsPerIteration = 1000;

// The engine's hidden window context in a working folder whose Shaders link to the engine's own.
struct Stage
{
    Stage()
    {
        std::filesystem::create_directory_symlink(std::string(ORVANTESK_SOURCE_DIR) + "/assets/Shaders",
                                                  folder / "Shaders");
        working = std::make_unique<ScopedWorkingFolder>(folder.Path());
        System::SetPrintEnabled(false);
        GraphicsDriver* driver = GraphicsDriver::GetCurrent();
        window = Window::Create("materials", 0, 0, 64, 64, Window::Hidden);
        context = window != nullptr ? Context::Create(window) : nullptr;
        texture = Ref<Texture>::Adopt(Texture::Create(4, 4));
        material = Ref<Material>::Adopt(Material::Create());
        material->SetShader(driver->GetDefaultShader());
        material->SetTexture(texture, 0);
        material->SetBlendMode(GraphicsDriver::Alpha);
        System::SetPrintEnabled(true);
    }

    TempDir folder;
    std::unique_ptr<ScopedWorkingFolder> working;
    Window* window = nullptr;
    Context* context = nullptr;
    Ref<Texture> texture;
    Ref<Material> material;
};

Stage& GetStage()
{
    static Stage* stage = new Stage;
    return *stage;
}

void BM_MaterialEnableDisable(benchmark::State& state)
{
    Stage& stage = GetStage();
    if (stage.context == nullptr || stage.material->GetShader() == nullptr)
    {
        state.SkipWithError("no context or shader");
        return;
    }
    for (auto _ : state)
        for (int draw = 0; draw < DrawsPerIteration; ++draw)
        {
            stage.material->Enable(0, 0);
            stage.material->Disable();
        }
    glFinish();
    state.SetItemsProcessed(state.iterations() * DrawsPerIteration);
}
BENCHMARK(BM_MaterialEnableDisable)->Unit(benchmark::kMicrosecond);

void BM_DirectGLState(benchmark::State& state)
{
    Stage& stage = GetStage();
    auto* shader = dynamic_cast<OpenGL2Shader*>(stage.material->GetShader());
    auto* texture = dynamic_cast<OpenGL2Texture*>(stage.texture.Get());
    if (stage.context == nullptr || shader == nullptr || texture == nullptr)
    {
        state.SkipWithError("no context or shader");
        return;
    }
    GLuint program = shader->GetProgram();
    GLint diffuse = glGetUniformLocation(program, "materialcolordiffuse");
    GLint specular = glGetUniformLocation(program, "materialcolorspecular");
    GLuint name = texture->GetName();
    for (auto _ : state)
        for (int draw = 0; draw < DrawsPerIteration; ++draw)
        {
            glUseProgram(program);
            glUniform4f(diffuse, 1, 1, 1, 1);
            glUniform4f(specular, 0.5f, 0.5f, 0.5f, 0.5f);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, name);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDisable(GL_POLYGON_OFFSET_FILL);
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
            glEnable(GL_CULL_FACE);
            glDisable(GL_BLEND);
        }
    glFinish();
    state.SetItemsProcessed(state.iterations() * DrawsPerIteration);
}
BENCHMARK(BM_DirectGLState)->Unit(benchmark::kMicrosecond);
}
