@OpenGL4.Vertex
#version 400

// The engine's model shader: instances arrive in chunks through the block
// "instancematrices"; a skinned surface is drawn one instance at a time with
// "entitymatrix" and its skeleton in "bonematrices". Each instance record is
// the entity's matrix with its colour in the fourth component of the rows.
// With UNSKINNED defined (the camera's one-pass program for batches without
// bone weights) the stage has neither the one-instance path nor the bones,
// whose gather the software renderer runs for every vertex, and its records
// arrive as the per-instance attribute "vertex_instancerecord", which that
// renderer fetches once for an instance where it gathers an index into the
// block for every vertex; the rest is the same arithmetic, so an instance
// lands on the same pixels either way.
#ifdef UNSKINNED
in mat4 vertex_instancerecord;
#else
layout(std140) uniform instancematrices
{
    mat4 matrix[256];
} instances;

layout(std140) uniform bonematrices
{
    mat4 matrix[256];
} bones;
#endif

uniform mat4 entitymatrix;
uniform mat4 projectioncameramatrix;
uniform mat4 camerainversematrix;
uniform vec4 materialcolordiffuse;

in vec3 vertex_position;
in vec3 vertex_normal;
in vec2 vertex_texcoords0;
in vec4 vertex_color;
in vec4 vertex_boneweights;
in ivec4 vertex_boneindices;

out vec4 ex_color;
out vec2 ex_texcoords0;
out vec3 ex_normal;

void main()
{
#ifdef UNSKINNED
    // A program for instances alone (no surface it draws carries bone weights).
    mat4 record = vertex_instancerecord;
#else
    // Only skinned surfaces carry bone weights (the driver's default for the
    // attribute is zero): they come through the one-instance path.
    bool skinned = dot(vertex_boneweights, vec4(1.0)) > 0.0;
    mat4 record = skinned ? entitymatrix : instances.matrix[gl_InstanceID];
#endif
    vec4 instancecolor = vec4(record[0][3], record[1][3], record[2][3], record[3][3]);
    mat4 model = record;
    model[0][3] = 0.0;
    model[1][3] = 0.0;
    model[2][3] = 0.0;
    model[3][3] = 1.0;
#ifndef UNSKINNED
    // The bones weigh in through a loop over the influences, not an if: the
    // software renderer runs both sides of an if for every vertex, but leaves
    // a loop after the first pass that no vertex of the block goes on, so an
    // instanced surface gathers one bone (under an empty mask) instead of
    // four. An unskinned vertex's skin is the identity, which leaves the
    // model matrix exactly as it is.
    int influences = skinned ? 4 : 0;
    mat4 skin = skinned ? mat4(0.0) : mat4(1.0);
    for (int i = 0; i < influences; ++i) skin += bones.matrix[vertex_boneindices[i]] * vertex_boneweights[i];
    model = model * skin;
#endif
    gl_Position = projectioncameramatrix * model * vec4(vertex_position, 1.0);
    // Vertex colours are kept inverted: a surface without colours is white.
    ex_color = vec4(1.0 - vertex_color.rgb, vertex_color.a) * materialcolordiffuse * instancecolor;
    ex_texcoords0 = vertex_texcoords0;
    ex_normal = mat3(camerainversematrix) * mat3(model) * vertex_normal;
}

@OpenGL4.Fragment
#version 400

// The geometry buffer: 0 base colour and alpha, 1 camera-space normal packed
// as n * 0.5 + 0.5 with the specular intensity (the mean of the material's
// specular colour) in alpha, 2 emission. In forward drawing 0 alone is the picture.
uniform sampler2D texture0;
uniform vec4 materialcolorspecular;

in vec4 ex_color;
in vec2 ex_texcoords0;
in vec3 ex_normal;

out vec4 fragData0;
out vec4 fragData1;
out vec4 fragData2;

void main()
{
#ifdef UNTEXTURED
    // The form the camera draws materials without a texture of their own
    // with: unit 0 holds the blank white texture, whose sample leaves the
    // colour exactly as it is, so neither the sample nor the texture
    // coordinates are worth their cost.
    fragData0 = ex_color;
#else
    fragData0 = ex_color * texture(texture0, ex_texcoords0);
#endif
    vec3 normal = normalize(ex_normal);
    fragData1 = vec4(normal * 0.5 + 0.5, dot(materialcolorspecular.rgb, vec3(1.0 / 3.0)));
    fragData2 = vec4(0.0, 0.0, 0.0, 0.0);
}
