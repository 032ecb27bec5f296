@OpenGL4.Vertex
#version 400

// Copies a render target's depth into the window's depth buffer: drawn as a
// 2-D rectangle with colour writes off.
uniform mat4 projectionmatrix;
uniform mat4 drawmatrix;
uniform vec2 buffersize;
uniform vec2 offset;
uniform vec2 position[4];
uniform vec2 texcoords[4];

in vec3 vertex_position;

out vec2 texcoord;

const float Nudge = 1.0 / 128.0;

void main()
{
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
}

@OpenGL4.Fragment
#version 400

uniform sampler2D texture0;

in vec2 texcoord;

out vec4 fragData0;

void main()
{
    gl_FragDepth = texture(texture0, texcoord).r;
    fragData0 = vec4(0.0);
}
