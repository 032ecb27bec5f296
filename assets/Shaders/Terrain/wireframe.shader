@OpenGL4.Vertex
#version 400

// The shared patch meshes lie flat, x and z from 0 to 64 sample steps; each
// instance record places one patch (the terrain's scale on the diagonal, the
// patch's corner in the translation, its colour in the fourth components)
// and the heightmap in unit 0 lifts every vertex to the sample under it.
layout(std140) uniform instancematrices
{
    mat4 matrix[256];
} instances;

uniform mat4 projectioncameramatrix;
uniform float terrainsize;  // world units along x
uniform sampler2D texture0;

in vec3 vertex_position;

out vec3 ex_world;
out vec4 ex_color;

void main()
{
    mat4 record = instances.matrix[gl_InstanceID];
    ex_color = vec4(record[0][3], record[1][3], record[2][3], record[3][3]);
    mat4 model = record;
    model[0][3] = 0.0;
    model[1][3] = 0.0;
    model[2][3] = 0.0;
    model[3][3] = 1.0;
    int size = textureSize(texture0, 0).x;
    vec2 ground = (model * vec4(vertex_position.x, 0.0, vertex_position.z, 1.0)).xz;
    float spacing = terrainsize / float(size);
    ivec2 cell = ivec2(floor(ground / spacing + float(size / 2) + 0.5));
    // The far edge of the last patch repeats the last sample.
    float height = texelFetch(texture0, clamp(cell, ivec2(0), ivec2(size - 1)), 0).r;
    vec4 world = model * vec4(vertex_position.x, height, vertex_position.z, 1.0);
    ex_world = world.xyz;
    gl_Position = projectioncameramatrix * world;
}

@OpenGL4.Fragment
#version 400

// Editor wireframe view: the material's colour (the camera draws lines).
uniform vec4 materialcolordiffuse;

in vec3 ex_world;
in vec4 ex_color;

out vec4 fragData0;

void main()
{
    fragData0 = materialcolordiffuse * ex_color;
}
