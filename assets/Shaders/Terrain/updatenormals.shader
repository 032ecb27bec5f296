@OpenGL4.Vertex
#version 400

// A 2-D drawing quad (the driver hands over its corners in pixels, the x of
// each vertex being the corner it stands for).
uniform mat4 projectionmatrix;
uniform mat4 drawmatrix;
uniform vec2 offset;
uniform vec2 position[4];
uniform vec2 texcoords[4];

in vec3 vertex_position;

out vec2 texcoord;

void main()
{
    int corner = int(vertex_position.x);
    gl_Position = projectionmatrix * (drawmatrix * vec4(position[corner], 0.0, 1.0) + vec4(offset, 0.0, 0.0));
    texcoord = texcoords[corner];
}

@OpenGL4.Fragment
#version 400

// The normal map of the terrain: each texel the normal of the sample under it,
// from its four neighbours (edges repeat the last sample), packed n * 0.5 + 0.5.
// The texel is found by its own pixel, so the drawing's orientation cannot shift it.
uniform sampler2D texture0;
uniform vec3 terrainscale;

in vec2 texcoord;

out vec4 fragData0;

float Height(ivec2 cell, ivec2 size)
{
    return texelFetch(texture0, clamp(cell, ivec2(0), size - 1), 0).r;
}

void main()
{
    ivec2 size = textureSize(texture0, 0);
    ivec2 p = ivec2(gl_FragCoord.xy);
    float left = Height(p - ivec2(1, 0), size);
    float right = Height(p + ivec2(1, 0), size);
    float back = Height(p - ivec2(0, 1), size);
    float front = Height(p + ivec2(0, 1), size);
    vec3 normal = vec3((left - right) * terrainscale.y / (2.0 * terrainscale.x), 1.0,
                       (back - front) * terrainscale.y / (2.0 * terrainscale.z));
    fragData0 = vec4(normalize(normal) * 0.5 + 0.5, 1.0);
}
