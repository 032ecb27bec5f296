#include "graphics/opengl/DrawingBatch.h"

#include <cmath>
#include <cstring>

#include "graphics/Buffer.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2Context.h"
#include "graphics/opengl/OpenGL2Shader.h"
#include "math/Mat4.h"
#include "math/Vec4.h"

namespace {
const char* const BatchedDefine = "#define BATCHED\n";
// The attribute locations the engine binds vertex_position, vertex_texcoords0 and vertex_color to.
const GLuint PositionAttribute = 0;
const GLuint TexCoordsAttribute = 2;
const GLuint ColorAttribute = 5;
// A quad's two triangles as the quad surface splits it: corners (0, 1, 2) and
// (0, 2, 3). Drawn without an index list: the software rasteriser shades
// listed vertices much more slowly.
const int QuadTriangleCorners[] = {0, 1, 2, 0, 2, 3};
const int QuadVertices = 6;

// The batch holding shapes, if any: at most one, since a batch that starts
// gathering draws another's first.
DrawingBatch* pending = nullptr;

void CopyMatrix(const Mat4& matrix, float* out)
{
    const Vec4* rows[] = {&matrix.i, &matrix.j, &matrix.k, &matrix.t};
    for (int r = 0; r < 4; ++r)
    {
        out[r * 4] = rows[r]->x;
        out[r * 4 + 1] = rows[r]->y;
        out[r * 4 + 2] = rows[r]->z;
        out[r * 4 + 3] = rows[r]->w;
    }
}

// Whether the linked program takes vertex_position as a vec4: the batched vertices.
bool TakesBatchedVertices(unsigned int program)
{
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint index = 0; index < count; ++index)
    {
        GLchar name[64] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program, static_cast<GLuint>(index), sizeof(name), &length, &size, &type, name);
        if (std::strcmp(name, "vertex_position") == 0) return type == GL_FLOAT_VEC4;
    }
    return false;
}
}

DrawingBatch::State::State(Kind kind, Texture* texture, const GraphicsDriver& driver, float offsetx, float offsety)
    : kind(kind), texture(texture), blendmode(driver.blendmode), target(driver.currentbuffer)
{
    CopyMatrix(driver.drawmatrix, drawmatrix);
    CopyMatrix(driver.projectionmatrix, projection);
    offset[0] = offsetx;
    offset[1] = offsety;
}

bool DrawingBatch::State::operator==(const State& other) const
{
    return kind == other.kind && texture == other.texture && blendmode == other.blendmode &&
           target == other.target && std::memcmp(drawmatrix, other.drawmatrix, sizeof(drawmatrix)) == 0 &&
           std::memcmp(offset, other.offset, sizeof(offset)) == 0 &&
           std::memcmp(projection, other.projection, sizeof(projection)) == 0;
}

DrawingBatch::DrawingBatch(GraphicsDriver* driver) : driver(driver) {}

void FlushDrawing()
{
    OpenGL2Context::ShowWaitingFrame();
    if (pending != nullptr) pending->Flush();
}

Texture* GetDrawingTexture()
{
    return pending != nullptr ? pending->GetTexture() : nullptr;
}

DrawingBatch::~DrawingBatch()
{
    if (pending == this) pending = nullptr;
    if (vertexbuffer != 0) glDeleteBuffers(1, &vertexbuffer);
}

Shader* DrawingBatch::GetShader(Kind kind, Shader* builtin)
{
    if (sources[kind] == builtin) return shaders[kind];
    sources[kind].Reset(builtin);
    shaders[kind] = nullptr;
    auto* source = dynamic_cast<OpenGL2Shader*>(builtin);
    if (source == nullptr || source->GetProgram() == 0) return nullptr;

    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    Ref<Shader> batched = Ref<Shader>::Adopt(driver->CreateShader());
    batched->defines = BatchedDefine;
    bool made = true;
    for (int stage : {Shader::Vertex, Shader::Fragment})
    {
        batched->SetSource(builtin->GetSource(stage), stage);
        made = made && batched->Compile(stage);
    }
    made = made && batched->Link();
    auto* program = dynamic_cast<OpenGL2Shader*>(batched.Get());
    if (made && program != nullptr && TakesBatchedVertices(program->GetProgram())) shaders[kind] = batched;
    glUseProgram(static_cast<GLuint>(previous));
    CheckGLError();
    return shaders[kind];
}

bool DrawingBatch::Begin(const State& next, Shader* builtin)
{
    if (shapes > 0 && next == state) return true;
    Flush();
    if (GetShader(next.kind, builtin) == nullptr) return false;
    // A draw of its own blends by the blend state it meets, once, and ends
    // with blending disabled: met enabled, the shape is drawn alone.
    if (glIsEnabled(GL_BLEND)) return false;
    FlushDrawing();
    pending = this;
    state = next;
    state.size[0] = state.target != nullptr ? static_cast<float>(state.target->GetWidth()) : 0;
    state.size[1] = state.target != nullptr ? static_cast<float>(state.target->GetHeight()) : 0;
    // Where a shape's corners land in clip space, as sums of what the
    // corner, the place and the state add (the vertex shader's placement):
    // projection times the draw matrix's i and j rows, the projection's own i
    // and j rows (the place), and the projection of the translation and offset.
    const float* m = state.drawmatrix;
    const float* p = state.projection;
    float translation[4] = {m[12] + state.offset[0], m[13] + state.offset[1], m[14], m[15]};
    for (int r = 0; r < 4; ++r)
    {
        clipcornerx[r] = p[r] * m[0] + p[4 + r] * m[1] + p[8 + r] * m[2] + p[12 + r] * m[3];
        clipcornery[r] = p[r] * m[4] + p[4 + r] * m[5] + p[8 + r] * m[6] + p[12 + r] * m[7];
        clipplacex[r] = p[r];
        clipplacey[r] = p[4 + r];
        clipbase[r] = p[r] * translation[0] + p[4 + r] * translation[1] + p[8 + r] * translation[2] +
                      p[12 + r] * translation[3];
    }
    return true;
}

float* DrawingBatch::AddVertices(int count)
{
    size_t size = vertices.size();
    vertices.resize(size + static_cast<size_t>(count) * static_cast<size_t>(VertexFloats()));
    return vertices.data() + size;
}

float* DrawingBatch::WriteVertex(float* out, float cx, float cy, float x, float y, const Vec4& color) const
{
    out[0] = cx;
    out[1] = cy;
    out[2] = x;
    out[3] = y;
    out[4] = color.x;
    out[5] = color.y;
    out[6] = color.z;
    out[7] = color.w;
    return out + PlainFloats;
}

int DrawingBatch::VertexFloats() const
{
    return state.kind == Images || state.kind == Text || state.kind == LcdText ? TexturedFloats : PlainFloats;
}

bool DrawingBatch::MayClip(float cx, float cy, float x, float y) const
{
    // The vertex shader's placement, in floats and summed in another order:
    // close enough to tell corners well inside from those near or past the
    // edges, which is all a run needs (a corner taken as clipped that is not
    // costs only speed).
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = clipbase[r] + clipplacex[r] * x + clipplacey[r] * y + clipcornerx[r] * cx + clipcornery[r] * cy;
    const float Margin = 0.99f;
    float w = clip[3] * Margin;
    return !(w > 0 && std::fabs(clip[0]) < w && std::fabs(clip[1]) < w && std::fabs(clip[2]) < w);
}

void DrawingBatch::MarkRun(bool clipped)
{
    if (shapes > 0 && clipped != runclipped) runstarts.push_back(shapes);
    runclipped = clipped;
}

void DrawingBatch::AddQuad(float x, float y, const float* corners, const float* texcoords, float width,
                           float height, const Vec4& color)
{
    if (shapes == MostShapes) Flush();
    bool clipped = false;
    for (int corner = 0; corner < 4 && !clipped; ++corner)
        clipped = MayClip(corners[corner * 2], corners[corner * 2 + 1], x, y);
    MarkRun(clipped);
    bool textured = VertexFloats() == TexturedFloats;
    float* out = AddVertices(QuadVertices);
    for (int corner : QuadTriangleCorners)
    {
        out = WriteVertex(out, corners[corner * 2], corners[corner * 2 + 1], x, y, color);
        if (!textured) continue;
        out[0] = texcoords[corner * 2];
        out[1] = texcoords[corner * 2 + 1];
        out[2] = width;
        out[3] = height;
        out += TexturedFloats - PlainFloats;
    }
    ++shapes;
}

void DrawingBatch::AddLine(float x, float y, float dx, float dy, const Vec4& color)
{
    if (shapes == MostShapes) Flush();
    MarkRun(MayClip(0, 0, x, y) || MayClip(dx, dy, x, y));
    float* out = AddVertices(2);
    WriteVertex(WriteVertex(out, 0, 0, x, y, color), dx, dy, x, y, color);
    ++shapes;
}

void DrawingBatch::AddPoint(float x, float y, const Vec4& color)
{
    if (shapes == MostShapes) Flush();
    MarkRun(MayClip(0, 0, x, y));
    WriteVertex(AddVertices(1), 0, 0, x, y, color);
    ++shapes;
}

void DrawingBatch::BindVertexArray()
{
    // A vertex-array object of its own for each flush: they belong to one GL
    // context each, and the driver's contexts come and go.
    glGenVertexArrays(1, &vertexarray);
    glBindVertexArray(vertexarray);
    if (vertexbuffer == 0) glGenBuffers(1, &vertexbuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexbuffer);
    // The buffer grows and is then written over: a new store for each flush
    // costs the software rasteriser fresh memory every time.
    GLsizeiptr bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(float));
    if (bytes > vertexbytes)
    {
        glBufferData(GL_ARRAY_BUFFER, bytes, vertices.data(), GL_STREAM_DRAW);
        vertexbytes = bytes;
    }
    else
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
    int floats = VertexFloats();
    const GLsizei stride = floats * static_cast<GLsizei>(sizeof(float));
    const GLuint attributes[] = {PositionAttribute, ColorAttribute, TexCoordsAttribute};
    for (int a = 0; a < floats / 4; ++a)
    {
        glEnableVertexAttribArray(attributes[a]);
        glVertexAttribPointer(attributes[a], 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(static_cast<size_t>(a) * 4 * sizeof(float)));
    }
}

void DrawingBatch::Flush()
{
    if (shapes == 0 || flushing) return;
    flushing = true;
    Shader* shader = shaders[state.kind];
    GLint program = 0, arraybuffer = 0, previousarray = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arraybuffer);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousarray);

    shader->SetMat4("projectionmatrix", state.projection, 1);
    shader->SetMat4("drawmatrix", state.drawmatrix, 1);
    shader->SetVec2("buffersize", state.size, 1);
    shader->SetVec2("offset", state.offset, 1);
    ApplyBlendMode(state.blendmode);
    BindVertexArray();
    GLenum mode = state.kind == Lines ? GL_LINES : state.kind == Points ? GL_POINTS : GL_TRIANGLES;
    int pershape = state.kind == Lines ? 2 : state.kind == Points ? 1 : QuadVertices;
    runstarts.push_back(shapes);
    int first = 0;
    for (int end : runstarts)
    {
        glDrawArrays(mode, first * pershape, (end - first) * pershape);
        first = end;
    }
    runstarts.clear();
    glDisable(GL_BLEND);

    glBindVertexArray(static_cast<GLuint>(previousarray));
    glDeleteVertexArrays(1, &vertexarray);
    vertexarray = 0;
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arraybuffer));
    glUseProgram(static_cast<GLuint>(program));
    CheckGLError();
    vertices.clear();
    shapes = 0;
    flushing = false;
    if (pending == this) pending = nullptr;
}
