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

// The terrain of an unlit camera: the clipmaps' colour as it is.
// The clipmap levels (colour 0 in units 1-7): level i is a square of side
// texturerange[i] around renderposition[i]; level 0 covers the whole terrain.
// The finest level that holds the point with a margin is read. With
// LEVELS_IN_ARRAY the levels are the layers of one array texture in unit 1,
// read with one sample: a rasteriser on the processor runs every branch of
// the switch for every pixel.
#ifdef LEVELS_IN_ARRAY
uniform sampler2DArray texture1;
#else
uniform sampler2D texture1;
uniform sampler2D texture2;
uniform sampler2D texture3;
uniform sampler2D texture4;
uniform sampler2D texture5;
uniform sampler2D texture6;
uniform sampler2D texture7;
#endif
uniform float texturerange[7];
uniform vec2 renderposition[8];
uniform float terrainsize;

const float LevelMargin = 0.9;

vec4 LevelColor(int level, vec2 coords, vec2 dx, vec2 dy)
{
#ifdef LEVELS_IN_ARRAY
    return textureGrad(texture1, vec3(coords, float(level)), dx, dy);
#else
    switch (level)
    {
    case 1: return textureGrad(texture2, coords, dx, dy);
    case 2: return textureGrad(texture3, coords, dx, dy);
    case 3: return textureGrad(texture4, coords, dx, dy);
    case 4: return textureGrad(texture5, coords, dx, dy);
    case 5: return textureGrad(texture6, coords, dx, dy);
    case 6: return textureGrad(texture7, coords, dx, dy);
    default: return textureGrad(texture1, coords, dx, dy);
    }
#endif
}

vec4 ClipmapColor(vec2 point)
{
    vec2 dx = dFdx(point);
    vec2 dy = dFdy(point);
    int level = 0;
    for (int i = 6; i >= 1; --i)
    {
        vec2 away = abs(point - renderposition[i]);
        if (texturerange[i] > 0.0 && max(away.x, away.y) < texturerange[i] * 0.5 * LevelMargin)
        {
            level = i;
            break;
        }
    }
    float range = level == 0 ? terrainsize : texturerange[level];
    vec2 centre = level == 0 ? vec2(0.0) : renderposition[level];
    return LevelColor(level, (point - centre) / range + 0.5, dx / range, dy / range);
}

in vec3 ex_world;
in vec4 ex_color;

out vec4 fragData0;

void main()
{
    fragData0 = vec4(ClipmapColor(ex_world.xz).rgb, 1.0) * ex_color;
}
