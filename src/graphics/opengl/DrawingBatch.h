#pragma once
#include <vector>

#include "core/Ref.h"
#include "graphics/Shader.h"

class Buffer;
class GraphicsDriver;
class Mat4;
class Texture;
class Vec4;

// The 2-D shapes that the built-in drawing shaders draw, gathered while they
// share their state and drawn with one draw call: rectangles and images as
// quads, lines, points and glyphs. Each shape keeps its own place and draw
// colour; what the shapes of a batch share is the kind (the shader and the
// primitive), the texture on unit 0, the blend mode, the draw matrix, the
// pixel-centre offset and the render target.
//
// The batch is drawn (Flush) before anything else reaches the GL: every
// driver operation that changes the GL state a draw reads, draws another way,
// reads a render target back, switches the target or the GL context, or
// changes or binds a texture flushes it first (through FlushDrawing of
// OpenGL.h). So the GL state at the flush is the state at each shape's call,
// and every shape lands where and when the draw of its own would have.
//
// The shaders are the built-in drawing shaders compiled again with BATCHED
// defined: per vertex they take the corner and the shape's place
// (vertex_position, vec4), the texture coordinates and the image's size
// (vertex_texcoords0) and the colour (vertex_color). A shader file that does
// not take vertex_position as a vec4 cannot batch: its shapes are drawn one
// by one as before.
class DrawingBatch
{
public:
    // What the shapes of a batch are: each has its built-in shader and primitive.
    enum Kind
    {
        Rectangles,
        Lines,
        Points,
        Images,
        Text,
        LcdText,
        KindCount
    };

    // What the shapes of one batch share; plain floats, compared bit for bit.
    struct State
    {
        Kind kind = Rectangles;
        Texture* texture = nullptr;  // on unit 0; images and text only
        int blendmode = 0;
        float drawmatrix[16] = {};   // rows i, j, k, t
        float projection[16] = {};
        float offset[2] = {};
        Buffer* target = nullptr;
        float size[2] = {};          // the target's, set when a batch begins

        State() = default;
        // The driver's blend mode, draw matrix, projection and render target.
        State(Kind kind, Texture* texture, const GraphicsDriver& driver, float offsetx, float offsety);
        bool operator==(const State& other) const;
    };

    explicit DrawingBatch(GraphicsDriver* driver);
    // Frees the GL objects; shapes still gathered are dropped.
    ~DrawingBatch();
    DrawingBatch(const DrawingBatch&) = delete;
    DrawingBatch& operator=(const DrawingBatch&) = delete;

    // Makes the state the batch's, drawn with the batched form of builtin,
    // the kind's built-in shader: gathered shapes of the same state stay,
    // those of another are drawn first. False, with nothing drawn, when the
    // built-in shader cannot batch: the caller draws the shape alone.
    bool Begin(const State& state, Shader* builtin);
    // Shapes of the state begun. Corners are relative to the place (x, y),
    // which goes into the draw matrix's translation; a quad takes corners 0-3
    // and texture coordinates 0-3 (eight floats each), an image also its size.
    void AddQuad(float x, float y, const float* corners, const float* texcoords, float width, float height,
                 const Vec4& color);
    void AddLine(float x, float y, float dx, float dy, const Vec4& color);
    void AddPoint(float x, float y, const Vec4& color);

    bool IsEmpty() const { return shapes == 0; }
    // The texture the gathered shapes read; null when none are gathered or they read none.
    Texture* GetTexture() const { return shapes > 0 ? state.texture : nullptr; }
    // Draws the gathered shapes, if any, and puts back the program, buffer
    // and vertex-array bindings it found; blending ends disabled, as every
    // 2-D draw leaves it.
    void Flush();

private:
    // Floats of a vertex: position 4 and colour 4, then texture coordinates 4 for images and text.
    static constexpr int PlainFloats = 8;
    static constexpr int TexturedFloats = 12;
    static constexpr int MostShapes = 16384;

    // The batched form of the built-in shader, compiled once per built-in
    // shader; null when it does not take the batched vertices.
    Shader* GetShader(Kind kind, Shader* builtin);
    // Room for count vertices of the batch's kind at the end of the vertices.
    float* AddVertices(int count);
    // The corner, place and colour of a vertex; returns where its texture
    // coordinates go (or the next vertex, for plain ones).
    float* WriteVertex(float* out, float cx, float cy, float x, float y, const Vec4& color) const;
    // Of the batch's kind.
    int VertexFloats() const;
    // Whether the corner (cx, cy) of a shape placed at (x, y) may land
    // outside the target, where the GL has to clip it.
    bool MayClip(float cx, float cy, float x, float y) const;
    // Starts a new run of shapes when the shape about to be added lies
    // inside the target and the run before it does not, or the other way.
    void MarkRun(bool clipped);
    // A new vertex-array object, bound, reading the gathered vertices (uploaded).
    void BindVertexArray();

    GraphicsDriver* driver;
    State state;
    std::vector<float> vertices;
    int shapes = 0;
    // The first shape of each run after the first: the shapes alternate
    // between runs wholly inside the target and runs that may reach out of
    // it, each drawn with its own draw call. The software rasteriser sends a
    // whole block of vertices through its slow clipping path when any vertex
    // in it lies outside; a rectangle on the target's top edge (whose pixel
    // centre offset puts it half a pixel above) would otherwise slow down the
    // thousands of shapes drawn with it. Splitting a draw in order changes no
    // pixel.
    std::vector<int> runstarts;
    bool runclipped = false;
    // A corner's clip-space place, set when a batch begins (see MayClip).
    float clipcornerx[4] = {};
    float clipcornery[4] = {};
    float clipplacex[4] = {};
    float clipplacey[4] = {};
    float clipbase[4] = {};
    bool flushing = false;
    Ref<Shader> shaders[KindCount];  // null where the built-in shader cannot batch
    Ref<Shader> sources[KindCount];  // the built-in shader each was compiled from
    unsigned int vertexbuffer = 0;
    long vertexbytes = 0;  // the vertex buffer's store
    unsigned int vertexarray = 0;  // made and deleted by each flush
};
