@OpenGL4.Vertex
#version 400

// Depth only, for the shadow maps: placed as the model shader places its
// instances (a skinned surface one at a time with its bones); the light's
// projection comes in "projectioncameramatrix".
layout(std140) uniform instancematrices
{
    mat4 matrix[256];
} instances;

layout(std140) uniform bonematrices
{
    mat4 matrix[256];
} bones;

uniform mat4 entitymatrix;
uniform mat4 projectioncameramatrix;

in vec3 vertex_position;
in vec4 vertex_boneweights;
in ivec4 vertex_boneindices;

void main()
{
    bool skinned = dot(vertex_boneweights, vec4(1.0)) > 0.0;
    mat4 model = skinned ? entitymatrix : instances.matrix[gl_InstanceID];
    // The fourth components of the rows hold the instance colour.
    model[0][3] = 0.0;
    model[1][3] = 0.0;
    model[2][3] = 0.0;
    model[3][3] = 1.0;
    if (skinned)
    {
        mat4 skin = bones.matrix[vertex_boneindices.x] * vertex_boneweights.x +
                    bones.matrix[vertex_boneindices.y] * vertex_boneweights.y +
                    bones.matrix[vertex_boneindices.z] * vertex_boneweights.z +
                    bones.matrix[vertex_boneindices.w] * vertex_boneweights.w;
        model = model * skin;
    }
    gl_Position = projectioncameramatrix * model * vec4(vertex_position, 1.0);
}

@OpenGL4.Fragment
#version 400

// Colour writes are off during the shadow passes: only the depth counts.
out vec4 fragData0;

void main()
{
    fragData0 = vec4(0.0);
}
