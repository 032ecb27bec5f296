@OpenGL4.Vertex
#version 400

// Images of 2-D drawing: a quad whose corners and texture coordinates the
// engine hands over; the x of each vertex is the corner it stands for.
// BATCHED: many images of one texture in one draw. Each vertex brings its
// corner (xy) and the place of its image (zw), which goes into the draw
// matrix's translation as the engine puts it there for a single image, its
// texture coordinates (xy) and the image's size (zw), over which they run
// from 0 to 1, and the image's colour.
uniform mat4 projectionmatrix;
uniform mat4 drawmatrix;
uniform vec2 buffersize;
uniform vec2 offset;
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

const float Nudge = 1.0 / 128.0;

void main()
{
#ifdef BATCHED
    mat4 placement = drawmatrix;
    placement[3].xy += vertex_position.zw;
    vec4 placed = placement * vec4(vertex_position.xy, 0.0, 1.0) + vec4(offset, 0.0, 0.0);
    gl_Position = projectionmatrix * placed;
    gl_Position.xy -= Nudge * 2.0 / max(buffersize, vec2(1.0));
    vec2 span = (placement * vec4(vertex_texcoords0.zw, 0.0, 0.0)).xy;
    vec2 texspan = vec2(1.0);
    vec2 perpixel = vec2(span.x != 0.0 ? texspan.x / span.x : 0.0, span.y != 0.0 ? texspan.y / span.y : 0.0);
    texcoord = vertex_texcoords0.xy + offset * perpixel;
    shapecolor = vertex_color;
#else
    int corner = int(vertex_position.x);
    // The offset moves the corners onto pixel centres in pixels of the target,
    // whatever the draw matrix scales or turns. Edges and line ends then lie on
    // pixel centres; a nudge of a fraction of a pixel down and to the left in
    // window coordinates settles them the same way on every target.
    vec4 placed = drawmatrix * vec4(position[corner], 0.0, 1.0) + vec4(offset, 0.0, 0.0);
    gl_Position = projectionmatrix * placed;
    gl_Position.xy -= Nudge * 2.0 / max(buffersize, vec2(1.0));
    // The texture coordinates move with the offset, so that pixel centres
    // sample texel centres.
    vec2 span = (drawmatrix * vec4(position[2] - position[0], 0.0, 0.0)).xy;
    vec2 texspan = texcoords[2] - texcoords[0];
    vec2 perpixel = vec2(span.x != 0.0 ? texspan.x / span.x : 0.0, span.y != 0.0 ? texspan.y / span.y : 0.0);
    texcoord = texcoords[corner] + offset * perpixel;
#endif
}

@OpenGL4.Fragment
#version 400

// The texture tinted by the draw colour.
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
    fragData0 = texture(texture0, texcoord) * drawcolor;
}
