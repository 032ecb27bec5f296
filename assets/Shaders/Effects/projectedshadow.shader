@OpenGL4.Vertex
#version 400

// An entity's projected shadow laid over the geometry under it. The vertices
// are already in global space; texturematrix carries them onto the caster's
// picture (x and y from -0.5 to 0.5 across it), and the six clip planes cut
// the shadow to the box its camera saw.
uniform mat4 entitymatrix;
uniform mat4 projectioncameramatrix;
uniform mat4 texturematrix;
uniform vec4 clipplanes[6];

in vec3 vertex_position;

out vec2 ex_texcoords0;
out float gl_ClipDistance[6];

void main()
{
    vec4 position = entitymatrix * vec4(vertex_position, 1.0);
    ex_texcoords0 = (texturematrix * position).xy + vec2(0.5);
    for (int i = 0; i < 6; ++i) gl_ClipDistance[i] = -dot(clipplanes[i], position);
    gl_Position = projectioncameramatrix * position;
}

@OpenGL4.Fragment
#version 400

// The caster was rendered over a clear of (1, 1, 1, 0): where it covered the
// picture its alpha is 1, and the receiver darkens by that much.
const float darkness = 0.5;

uniform sampler2D texture0;

in vec2 ex_texcoords0;

out vec4 fragData0;

void main()
{
    float cover = texture(texture0, ex_texcoords0).a;
    if (cover <= 0.0) discard;
    fragData0 = vec4(0.0, 0.0, 0.0, cover * darkness);
}
