@OpenGL4.Vertex
#version 400

// Text: a quad per glyph whose corners, relative to the text's origin, and
// whose atlas coordinates the engine hands over; the x of each vertex is the
// corner it stands for. The draw matrix carries the origin. Corners on whole
// pixels lie on the pixels' edges, so that each texel covers one pixel.
// BATCHED: the glyphs of many texts in one draw. Each vertex brings its
// corner (xy) and the origin of its text (zw), which goes into the draw
// matrix's translation as the engine puts it there for a single text, its
// atlas coordinates (xy) and its text's colour.
uniform mat4 projectionmatrix;
uniform mat4 drawmatrix;
#ifdef BATCHED
in vec4 vertex_position;
in vec4 vertex_texcoords0;
in vec4 vertex_color;
flat out vec4 shapecolor;
#else
uniform vec2 position[4];
uniform vec2 texcoords[4];

in vec3 vertex_position;
#endif

out vec2 texcoord;

void main()
{
#ifdef BATCHED
    mat4 placement = drawmatrix;
    placement[3].xy += vertex_position.zw;
    gl_Position = projectionmatrix * placement * vec4(vertex_position.xy, 0.0, 1.0);
    texcoord = vertex_texcoords0.xy;
    shapecolor = vertex_color;
#else
    int corner = int(vertex_position.x);
    gl_Position = projectionmatrix * drawmatrix * vec4(position[corner], 0.0, 1.0);
    texcoord = texcoords[corner];
#endif
}

@OpenGL4.Fragment
#version 400

// The atlas holds white glyphs whose alpha is their coverage: the draw colour
// with that coverage. Pixels no glyph touches are left alone in every blend
// mode, so that text without blending shows its glyphs rather than boxes.
uniform sampler2D texture0;
#ifdef BATCHED
flat in vec4 shapecolor;
#define drawcolor shapecolor
#else
uniform vec4 drawcolor;
#endif

in vec2 texcoord;

out vec4 fragData0;

void main()
{
    vec4 texel = texture(texture0, texcoord);
    if (texel.a <= 0.0) discard;
    fragData0 = texel * drawcolor;
}
