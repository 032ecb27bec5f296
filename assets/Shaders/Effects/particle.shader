@OpenGL4.Vertex
#version 400

// The engine's particle shader. An emitter writes its quads in global space
// and draws them as one instance whose record is the identity matrix with the
// emitter's colour; each vertex carries its particle's colour and alpha.
layout(std140) uniform instancematrices
{
    mat4 matrix[256];
} instances;

uniform mat4 projectioncameramatrix;
uniform vec4 materialcolordiffuse;

in vec3 vertex_position;
in vec2 vertex_texcoords0;
in vec4 vertex_color;

out vec4 ex_color;
out vec2 ex_texcoords0;

void main()
{
    mat4 record = instances.matrix[gl_InstanceID];
    vec4 instancecolor = vec4(record[0][3], record[1][3], record[2][3], record[3][3]);
    mat4 model = record;
    model[0][3] = 0.0;
    model[1][3] = 0.0;
    model[2][3] = 0.0;
    model[3][3] = 1.0;
    gl_Position = projectioncameramatrix * model * vec4(vertex_position, 1.0);
    // Vertex colours are kept inverted: a surface without colours is white.
    ex_color = vec4(1.0 - vertex_color.rgb, vertex_color.a) * materialcolordiffuse * instancecolor;
    ex_texcoords0 = vertex_texcoords0;
}

@OpenGL4.Fragment
#version 400

// A soft round spot over the quad: full at the middle, nothing at the edge.
in vec4 ex_color;
in vec2 ex_texcoords0;

out vec4 fragData0;

void main()
{
    float fromcentre = length(ex_texcoords0 * 2.0 - 1.0);
    float spot = 1.0 - smoothstep(0.5, 1.0, fromcentre);
    fragData0 = vec4(ex_color.rgb, ex_color.a * spot);
}
