@OpenGL4.Vertex
#version 400

// Rectangles, lines and points of 2-D drawing: the x of each vertex is the
// corner it stands for, whose position the engine hands over in pixels.
// BATCHED: many shapes in one draw. Each vertex brings its corner (xy) and
// the place of its shape (zw), which goes into the draw matrix's translation
// as the engine puts it there for a single shape, and the shape's colour.
uniform mat4 projectionmatrix;
uniform mat4 drawmatrix;
uniform vec2 buffersize;
uniform vec2 offset;
#ifdef BATCHED
in vec4 vertex_position;
in vec4 vertex_color;
flat out vec4 shapecolor;
#else
uniform vec2 position[4];

in vec3 vertex_position;
#endif

const float Nudge = 1.0 / 128.0;

void main()
{
#ifdef BATCHED
    mat4 placement = drawmatrix;
    placement[3].xy += vertex_position.zw;
    vec4 placed = placement * vec4(vertex_position.xy, 0.0, 1.0) + vec4(offset, 0.0, 0.0);
    shapecolor = vertex_color;
#else
    int corner = int(vertex_position.x);
    // The offset moves the corners onto pixel centres in pixels of the target,
    // whatever the draw matrix scales or turns. Edges and line ends then lie on
    // pixel centres; a nudge of a fraction of a pixel down and to the left in
    // window coordinates settles them the same way on every target.
    vec4 placed = drawmatrix * vec4(position[corner], 0.0, 1.0) + vec4(offset, 0.0, 0.0);
#endif
    gl_Position = projectionmatrix * placed;
    gl_Position.xy -= Nudge * 2.0 / max(buffersize, vec2(1.0));
}

@OpenGL4.Fragment
#version 400

#ifdef BATCHED
flat in vec4 shapecolor;
#define drawcolor shapecolor
#else
uniform vec4 drawcolor;
#endif

out vec4 fragData0;

void main()
{
    fragData0 = drawcolor;
}
