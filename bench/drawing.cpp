// 2-D drawing and surface drawing through the engine against bare OpenGL in
// the same window context and run:
// - 10,000 DrawRect per 1024 x 768 frame, against a bare program drawing the
//   same quads with one draw call each and against one batched draw of all of
//   them (frames per second; both ratios). The batched baseline covers the
//   same pixels in the same colour from corners uploaded once, with the colour
//   in its shader; the engine gathers its corners, places and colours again
//   every frame and uploads them, which is its own cost to carry;
// - 10,000 characters of DejaVu Sans at 10 points per frame, 100 lines of 100,
//   against the 10,000 DrawRect (frames per second; the ratio);
// - uploading and drawing a surface of 1,000,000 triangles, against
//   glBufferData of the same positions and indices and one glDrawElements.
// Every frame ends with glFinish, so what is measured is what was drawn (the
// engine's side first draws what its 2-D drawing gathered, as the frame's
// Sync would).
// Run under a display (xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/bench_drawing).
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "core/Ref.h"
#include "core/System.h"
#include "graphics/Buffer.h"
#include "graphics/Context.h"
#include "graphics/Font.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Shader.h"
#include "graphics/Surface.h"
#include "platform/Window.h"
#include "support/BareProgram.h"
#include "support/TestSupport.h"

namespace {
const int FrameWidth = 1024;
const int FrameHeight = 768;
const int RectsPerFrame = 10000;
const int RectSize = 8;
// Text: lines of 100 characters, 100 lines a frame.
const int TextLines = 100;
constexpr char TextLine[] =
    "The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS! 0123456789 (?)";
static_assert(sizeof(TextLine) == 101, "100 characters a line");
const char* const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// A grid of 708 x 708 vertices: 999,698 triangles.
const int GridSide = 708;

// Where the i-th rectangle of a frame goes.
float RectX(int i) { return static_cast<float>((i * 37) % (FrameWidth - RectSize)); }
float RectY(int i) { return static_cast<float>((i * 53) % (FrameHeight - RectSize)); }

// The engine's window context in a working folder whose Shaders link to the
// engine's own, made once for all benchmarks of the program.
struct Stage
{
    Stage()
    {
        std::filesystem::create_directory_symlink(std::string(ORVANTESK_SOURCE_DIR) + "/assets/Shaders",
                                                  folder / "Shaders");
        working = std::make_unique<ScopedWorkingFolder>(folder.Path());
        System::SetPrintEnabled(false);
        GraphicsDriver::GetCurrent();
        window = Window::Create("drawing", 0, 0, FrameWidth, FrameHeight, Window::Titlebar);
        context = window != nullptr ? Context::Create(window) : nullptr;
        System::SetPrintEnabled(true);
    }

    TempDir folder;
    std::unique_ptr<ScopedWorkingFolder> working;
    Window* window = nullptr;
    Context* context = nullptr;
};

Stage& GetStage()
{
    static Stage* stage = new Stage;
    return *stage;
}

// A bare program: pixel positions through an orthographic projection of the frame, one colour.
GLuint BareProgram()
{
    const char* vertex = "#version 400\nin vec2 corner;\nuniform vec4 rect;\n"
                         "void main() { vec2 p = rect.xy + corner * rect.zw;\n"
                         "  gl_Position = vec4(p.x / 512.0 - 1.0, 1.0 - p.y / 384.0, 0.0, 1.0); }\n";
    const char* fragment = "#version 400\nout vec4 color;\nvoid main() { color = vec4(1.0, 0.5, 0.2, 1.0); }\n";
    GLuint program = CreateBareProgram(vertex, fragment);
    glBindAttribLocation(program, 0, "corner");
    glLinkProgram(program);
    return program;
}

// The bare programs draw with a vertex-array object of their own; the context's comes back after.
struct BareState
{
    explicit BareState(const std::vector<float>& corners, int components = 2) : program(BareProgram())
    {
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousarray);
        glGenVertexArrays(1, &array);
        glBindVertexArray(array);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)), corners.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, components, GL_FLOAT, GL_FALSE, 0, nullptr);
        glUseProgram(program);
        rect = glGetUniformLocation(program, "rect");
    }
    ~BareState()
    {
        glUseProgram(0);
        glBindVertexArray(static_cast<GLuint>(previousarray));
        glDeleteVertexArrays(1, &array);
        glDeleteBuffers(1, &buffer);
        glDeleteProgram(program);
    }

    GLuint program;
    GLint previousarray = 0;
    GLuint array = 0;
    GLuint buffer = 0;
    GLint rect = -1;
};

void Clear(Context* context)
{
    context->SetColor(0.1f, 0.2f, 0.3f, 1);
    context->Clear(Buffer::Color);
}

void EngineDrawRect(benchmark::State& state)
{
    Context* context = GetStage().context;
    if (context == nullptr) return state.SkipWithError("no window context");
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    for (auto _ : state)
    {
        Clear(context);
        context->SetColor(1, 0.5f, 0.2f, 1);
        for (int i = 0; i < RectsPerFrame; ++i) context->DrawRect(RectX(i), RectY(i), RectSize, RectSize);
        driver->FlushDrawing();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(EngineDrawRect)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BareQuadPerDrawCall(benchmark::State& state)
{
    Context* context = GetStage().context;
    if (context == nullptr) return state.SkipWithError("no window context");
    BareState bare({0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1});
    for (auto _ : state)
    {
        Clear(context);
        for (int i = 0; i < RectsPerFrame; ++i)
        {
            glUniform4f(bare.rect, RectX(i), RectY(i), RectSize, RectSize);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BareQuadPerDrawCall)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BareQuadsBatched(benchmark::State& state)
{
    Context* context = GetStage().context;
    if (context == nullptr) return state.SkipWithError("no window context");
    std::vector<float> corners;
    for (int i = 0; i < RectsPerFrame; ++i)
    {
        float x = RectX(i), y = RectY(i), s = RectSize;
        corners.insert(corners.end(), {x, y, x + s, y, x + s, y + s, x, y, x + s, y + s, x, y + s});
    }
    BareState bare(corners);
    glUniform4f(bare.rect, 0, 0, 1, 1);
    for (auto _ : state)
    {
        Clear(context);
        glDrawArrays(GL_TRIANGLES, 0, RectsPerFrame * 6);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BareQuadsBatched)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void EngineDrawText(benchmark::State& state)
{
    Context* context = GetStage().context;
    if (context == nullptr) return state.SkipWithError("no window context");
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    // The font and the text shader load before the frames, quietly.
    System::SetPrintEnabled(false);
    Ref<Font> font = Ref<Font>::Adopt(Font::Load(DejaVuSans, 10));
    if (font != nullptr)
    {
        context->SetFont(font);
        context->DrawText(TextLine, 0, 0);
    }
    System::SetPrintEnabled(true);
    if (font == nullptr) return state.SkipWithError("no DejaVu Sans");
    context->SetBlendMode(GraphicsDriver::Alpha);
    for (auto _ : state)
    {
        Clear(context);
        context->SetColor(1, 0.5f, 0.2f, 1);
        for (int i = 0; i < TextLines; ++i) context->DrawText(TextLine, RectX(i) / 2, RectY(i));
        driver->FlushDrawing();
        glFinish();
    }
    context->SetBlendMode(GraphicsDriver::Solid);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * TextLines * static_cast<int64_t>(sizeof(TextLine) - 1));
}
BENCHMARK(EngineDrawText)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The grid's positions (in the frame's pixels) and triangle indices.
void MakeGrid(std::vector<float>& positions, std::vector<uint32_t>& indices)
{
    for (int z = 0; z < GridSide; ++z)
        for (int x = 0; x < GridSide; ++x)
            positions.insert(positions.end(), {x * 1.4f, z * 1.05f, 0});
    for (int z = 0; z + 1 < GridSide; ++z)
        for (int x = 0; x + 1 < GridSide; ++x)
        {
            uint32_t a = static_cast<uint32_t>(z * GridSide + x);
            indices.insert(indices.end(), {a, a + GridSide, a + 1, a + 1, a + GridSide, a + GridSide + 1});
        }
}

void EngineUploadAndDrawSurface(benchmark::State& state)
{
    Context* context = GetStage().context;
    if (context == nullptr) return state.SkipWithError("no window context");
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    MakeGrid(positions, indices);
    Ref<Surface> surface = Ref<Surface>::Adopt(Surface::Create());
    for (size_t v = 0; v < positions.size(); v += 3) surface->AddVertex(positions[v], positions[v + 1], positions[v + 2]);
    for (size_t i = 0; i < indices.size(); i += 3)
        surface->AddTriangle(static_cast<int>(indices[i]), static_cast<int>(indices[i + 1]), static_cast<int>(indices[i + 2]));
    // Positions in the frame's pixels, as the bare program takes them.
    GetStage().folder.Write("grid.shader", "@OpenGL4.Vertex\n#version 400\nin vec3 vertex_position;\n"
                                           "void main() { gl_Position = vec4(vertex_position.x / 512.0 - 1.0, 1.0 - vertex_position.y / 384.0, 0.0, 1.0); }\n"
                                           "@OpenGL4.Fragment\n#version 400\nout vec4 fragData0;\n"
                                           "void main() { fragData0 = vec4(1.0, 0.5, 0.2, 1.0); }\n");
    Ref<Shader> shader = Ref<Shader>::Adopt(Shader::Load("grid.shader"));
    if (shader == nullptr) return state.SkipWithError("no grid shader");
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    for (auto _ : state)
    {
        Clear(context);
        surface->SetArraysModified();
        driver->SetShader(shader);
        surface->Enable();
        surface->Draw(0);
        surface->Disable();
        driver->SetShader(nullptr);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * surface->CountTriangles());
}
BENCHMARK(EngineUploadAndDrawSurface)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BareUploadAndDrawElements(benchmark::State& state)
{
    Context* context = GetStage().context;
    if (context == nullptr) return state.SkipWithError("no window context");
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    MakeGrid(positions, indices);
    BareState bare({}, 3);
    glUniform4f(bare.rect, 0, 0, 1, 1);
    GLuint elements = 0;
    glGenBuffers(1, &elements);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
    for (auto _ : state)
    {
        Clear(context);
        glBindBuffer(GL_ARRAY_BUFFER, bare.buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(float)), positions.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(indices.size() / 3));
    glDeleteBuffers(1, &elements);
}
BENCHMARK(BareUploadAndDrawElements)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
}
