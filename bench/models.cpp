// Models: loading a model file of 100,352 triangles (positions, normals,
// texture coordinates, tangents) through Model::Load against fread of the
// same bytes and against that read plus the upload of arrays of the grid's
// sizes (the goal's baseline), a load of a path already cached (a new instance of it), and a
// batch of 10,000 instances of one box drawn in chunks of 256 against the
// same 10,000 drawn one by one, each frame finished with glFinish. A GL
// query counts the triangles of one frame of each draw, so neither can pass
// for drawing what it did not; the draw calls are what each path makes of
// 10,000 instances (chunks of 256, or one each).
// Run under a display (xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/bench_models).
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/Ref.h"
#include "core/System.h"
#include "entities/Camera.h"
#include "entities/Model.h"
#include "fixtures/ModelFileWriter.h"
#include "graphics/Buffer.h"
#include "graphics/Context.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "platform/Window.h"
#include "scene/World.h"
#include "support/TestSupport.h"

namespace {
// 225 x 225 vertices: 100,352 triangles.
const int GridSide = 225;
const int Instances = 10000;
const int TargetSize = 256;
// Records of 64 bytes in the 16384-byte instance buffer.
const int InstancesPerDraw = 256;
const int BoxTriangles = 12;

const char* const InstancedVertex = R"(#version 400
layout(std140) uniform instancematrices { mat4 matrix[256]; } instances;
uniform mat4 projectioncameramatrix;
in vec3 vertex_position;
void main()
{
    mat4 model = instances.matrix[gl_InstanceID];
    model[0][3] = 0.0; model[1][3] = 0.0; model[2][3] = 0.0; model[3][3] = 1.0;
    gl_Position = projectioncameramatrix * model * vec4(vertex_position, 1.0);
})";
const char* const SingleVertex = R"(#version 400
uniform mat4 entitymatrix;
uniform mat4 projectioncameramatrix;
in vec3 vertex_position;
void main()
{
    mat4 model = entitymatrix;
    model[0][3] = 0.0; model[1][3] = 0.0; model[2][3] = 0.0; model[3][3] = 1.0;
    gl_Position = projectioncameramatrix * model * vec4(vertex_position, 1.0);
})";
const char* const WhiteFragment = R"(#version 400
out vec4 fragData0;
void main()
{
    fragData0 = vec4(1.0);
})";

// The grid's model file.
std::string GridFile()
{
    std::vector<float> positions, normals, texcoords, tangents;
    for (int z = 0; z < GridSide; ++z)
        for (int x = 0; x < GridSide; ++x)
        {
            positions.insert(positions.end(), {float(x), std::sin(x * 0.1f) * std::cos(z * 0.1f), float(z)});
            normals.insert(normals.end(), {0, 1, 0});
            texcoords.insert(texcoords.end(), {x / float(GridSide), z / float(GridSide)});
            tangents.insert(tangents.end(), {1, 0, 0});
        }
    std::vector<int> indices;
    for (int z = 0; z + 1 < GridSide; ++z)
        for (int x = 0; x + 1 < GridSide; ++x)
        {
            int a = z * GridSide + x;
            indices.insert(indices.end(), {a, a + GridSide, a + 1, a + 1, a + GridSide, a + GridSide + 1});
        }
    using namespace ModelFile;
    return File(Root({ModelNode(At(0, 0, 0), {SurfaceChunk({FloatArray(Positions, 3, positions),
                                                             FloatArray(Normals, 3, normals),
                                                             FloatArray(TexCoords, 2, texcoords),
                                                             FloatArray(Tangents, 3, tangents), Indices(Short, indices)})})}));
}

// The real drivers with a hidden window's context, a world and the grid's file.
struct Stage
{
    Stage()
    {
        working = std::make_unique<ScopedWorkingFolder>(folder.Path());
        GraphicsDriver::GetCurrent();
        window = Window::Create("models", 0, 0, 64, 64, Window::Hidden);
        context = window != nullptr ? Context::Create(window) : nullptr;
        world = World::Create();
        folder.Write("grid.mdl", GridFile());
        path = folder / "grid.mdl";
    }

    TempDir folder;
    std::unique_ptr<ScopedWorkingFolder> working;
    Window* window = nullptr;
    Context* context = nullptr;
    World* world = nullptr;
    std::string path;
};

Stage& GetStage()
{
    static Stage* stage = new Stage;
    return *stage;
}

void ModelLoad(benchmark::State& state)
{
    Stage& stage = GetStage();
    System::SetPrintEnabled(false);
    for (auto _ : state)
    {
        Model* model = Model::Load(stage.path, Asset::Unmanaged);
        benchmark::DoNotOptimize(model);
        if (model != nullptr) model->Release();
    }
    System::SetPrintEnabled(true);
}
BENCHMARK(ModelLoad)->Unit(benchmark::kMillisecond);

void FreadOfTheFile(benchmark::State& state)
{
    Stage& stage = GetStage();
    std::vector<char> bytes(static_cast<size_t>(std::filesystem::file_size(stage.path)));
    for (auto _ : state)
    {
        FILE* file = std::fopen(stage.path.c_str(), "rb");
        size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(read);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(FreadOfTheFile)->Unit(benchmark::kMillisecond);

// The baseline of a first load: the file read as above, the file's 16-bit
// indices (its last bytes) checked against the vertex count, as any loader of
// untrusted files must, then arrays of the grid's sizes (positions, normals,
// texture coordinates, tangents, indices) uploaded from its bytes into new GL
// buffers, released again as the released model releases its own.
void ReadAndUploadArrays(benchmark::State& state)
{
    Stage& stage = GetStage();
    std::vector<char> bytes(static_cast<size_t>(std::filesystem::file_size(stage.path)));
    const size_t vertices = static_cast<size_t>(GridSide) * GridSide;
    const size_t indices = static_cast<size_t>(GridSide - 1) * (GridSide - 1) * 6;
    const size_t sizes[5] = {vertices * 12, vertices * 12, vertices * 8, vertices * 12, indices * 2};
    const GLenum targets[5] = {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER, GL_ARRAY_BUFFER, GL_ARRAY_BUFFER,
                               GL_ELEMENT_ARRAY_BUFFER};
    if (bytes.size() < sizes[0] + sizes[1] + sizes[2] + sizes[3] + sizes[4])
    {
        state.SkipWithError("the file is smaller than its arrays");
        return;
    }
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    for (auto _ : state)
    {
        FILE* file = std::fopen(stage.path.c_str(), "rb");
        size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        const char* indexbytes = bytes.data() + bytes.size() - sizes[4];
        uint16_t largest = 0;
        for (size_t i = 0; i < indices; ++i)
        {
            uint16_t index;
            std::memcpy(&index, indexbytes + i * 2, 2);
            largest = std::max(largest, index);
        }
        if (largest >= vertices)
        {
            state.SkipWithError("an index is not below the vertex count");
            break;
        }
        GLuint buffers[5];
        glGenBuffers(5, buffers);
        size_t offset = 0;
        for (int n = 0; n < 5; ++n)
        {
            const char* source = n == 4 ? indexbytes : bytes.data() + offset;
            glBindBuffer(targets[n], buffers[n]);
            glBufferData(targets[n], static_cast<GLsizeiptr>(sizes[n]), source, GL_STATIC_DRAW);
            offset += sizes[n];
        }
        glDeleteBuffers(5, buffers);
        benchmark::DoNotOptimize(read);
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
}
BENCHMARK(ReadAndUploadArrays)->Unit(benchmark::kMillisecond);

// A path already cached: a new instance sharing the master's surfaces.
void CachedModelLoad(benchmark::State& state)
{
    Stage& stage = GetStage();
    System::SetPrintEnabled(false);
    Model* held = Model::Load(stage.path);
    if (held == nullptr) return state.SkipWithError("the grid does not load");
    for (auto _ : state)
    {
        Model* model = Model::Load(stage.path);
        benchmark::DoNotOptimize(model);
        model->Release();
    }
    held->Release();
    System::SetPrintEnabled(true);
}
BENCHMARK(CachedModelLoad)->Unit(benchmark::kMicrosecond);

// A box drawn 10,000 times into a small target through one batch.
class BoxDraws
{
public:
    explicit BoxDraws(const char* vertex)
    {
        GetStage();
        target = Ref<Buffer>::Adopt(Buffer::Create(TargetSize, TargetSize, 1, 1));
        camera = Camera::Create();
        camera->projectionviewmatrix = Mat4(0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 0.001f, 0, 0, 0, 0, 1);
        shader = Ref<Shader>::Adopt(Shader::Create());
        shader->SetSource(vertex, Shader::Vertex);
        shader->SetSource(WhiteFragment, Shader::Fragment);
        shader->Compile(Shader::Vertex);
        shader->Compile(Shader::Fragment);
        shader->Link();
        box = Model::Box(0.5f);
        material = Ref<Material>::Adopt(Material::Create());
        material->SetShader(shader);
        box->GetSurface(0)->SetMaterial(material);
    }
    ~BoxDraws()
    {
        box->Release();
        camera->Release();
    }

    // Queues the instances on a grid and draws them, as a camera's main pass does.
    void Frame()
    {
        GraphicsDriver* driver = GraphicsDriver::GetCurrent();
        target->Enable();
        driver->renderingcamera = camera;
        Surface* surface = box->GetSurface(0);
        Mat4 m;
        for (int i = 0; i < Instances; ++i)
        {
            m.t = Vec4(static_cast<float>(i % 100 - 50), static_cast<float>(i / 100 - 50), 10, 1);
            surface->batch->AddInstance(camera, m, Vec4(1, 1, 1, 1), box);
        }
        camera->DrawBatches();
        driver->renderingcamera = nullptr;
        glFinish();
    }

    // Triangles one frame draws, as the GL counts them.
    long long CountFrameTriangles()
    {
        // The query lives in the target's context.
        target->Enable();
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        Frame();
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint64 triangles = 0;
        glGetQueryObjectui64v(query, GL_QUERY_RESULT, &triangles);
        glDeleteQueries(1, &query);
        return static_cast<long long>(triangles);
    }

    Ref<Buffer> target;
    Camera* camera = nullptr;
    Ref<Shader> shader;
    Model* box = nullptr;
    Ref<Material> material;
};

// Frames of 10,000 boxes drawn with the vertex shader given.
void DrawBoxes(benchmark::State& state, const char* vertex, int drawcalls)
{
    BoxDraws draws(vertex);
    if (GetStage().context == nullptr) return state.SkipWithError("no window context");
    long long triangles = draws.CountFrameTriangles();
    if (triangles != static_cast<long long>(Instances) * BoxTriangles)
        return state.SkipWithError("the batch did not draw every box");
    for (auto _ : state) draws.Frame();
    state.counters["drawcalls"] = drawcalls;
    state.counters["triangles"] = static_cast<double>(triangles);
}

void BatchDrawInstanced(benchmark::State& state)
{
    DrawBoxes(state, InstancedVertex, (Instances + InstancesPerDraw - 1) / InstancesPerDraw);
}
BENCHMARK(BatchDrawInstanced)->Unit(benchmark::kMillisecond);

void BatchDrawOneByOne(benchmark::State& state)
{
    DrawBoxes(state, SingleVertex, Instances);
}
BENCHMARK(BatchDrawOneByOne)->Unit(benchmark::kMillisecond);
}
