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

// Editor solid view of the heights: the material's colour shaded by a light
// over the viewer's shoulder, through the normal map in unit 1.
uniform sampler2D texture1;
uniform float terrainsize;
uniform mat4 cameramatrix;
uniform vec4 materialcolordiffuse;

in vec3 ex_world;
in vec4 ex_color;

out vec4 fragData0;

void main()
{
    float size = float(textureSize(texture1, 0).x);
    vec3 normal = normalize(texture(texture1, ex_world.xz / terrainsize + 0.5 + 0.5 / size).xyz * 2.0 - 1.0);
    vec3 light = normalize(mat3(cameramatrix) * vec3(-0.4, 0.6, -0.7));
    float lit = 0.5 + 0.5 * max(dot(normal, light), 0.0);
    vec4 color = materialcolordiffuse * ex_color;
    fragData0 = vec4(color.rgb * lit, color.a);
}
