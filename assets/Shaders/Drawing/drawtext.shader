@OpenGL4.Vertex
#version 400

// Text: a quad per glyph whose corners, relative to the text's origin, and
// whose atlas coordinates the engine hands over; the x of each vertex is the
// corner it stands for. The draw matrix carries the origin. Corners on whole
// pixels lie on the pixels' edges, so that each texel covers one pixel.
uniform mat4 projectionmatrix;
uniform mat4 drawmatrix;
uniform vec2 position[4];
uniform vec2 texcoords[4];

in vec3 vertex_position;

out vec2 texcoord;

void main()
{
    int corner = int(vertex_position.x);
    gl_Position = projectionmatrix * drawmatrix * vec4(position[corner], 0.0, 1.0);
    texcoord = texcoords[corner];
}

@OpenGL4.Fragment
#version 400

// The atlas holds white glyphs whose alpha is their coverage: the draw colour
// with that coverage. Pixels no glyph touches are left alone in every blend
// mode, so that text without blending shows its glyphs rather than boxes.
uniform sampler2D texture0;
uniform vec4 drawcolor;

in vec2 texcoord;

out vec4 fragData0;

void main()
{
    vec4 texel = texture(texture0, texcoord);
    if (texel.a <= 0.0) discard;
    fragData0 = texel * drawcolor;
}
