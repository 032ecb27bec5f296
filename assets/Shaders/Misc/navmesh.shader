@OpenGL4.Vertex
#version 400

// The navigation mesh's debug surfaces: world-space vertices drawn in the
// colour the camera gives each surface, which arrives in the fourth
// components of the rows of "entitymatrix" (the engine's instance record).
uniform mat4 entitymatrix;
uniform mat4 projectioncameramatrix;

in vec3 vertex_position;

out vec4 ex_color;

void main()
{
    mat4 model = entitymatrix;
    ex_color = vec4(model[0][3], model[1][3], model[2][3], model[3][3]);
    model[0][3] = 0.0;
    model[1][3] = 0.0;
    model[2][3] = 0.0;
    model[3][3] = 1.0;
    gl_Position = projectioncameramatrix * model * vec4(vertex_position, 1.0);
}

@OpenGL4.Fragment
#version 400

// An overlay of the geometry buffer: the colour as base colour and as
// emission, so that the mesh shows whatever lights the scene has; the normal
// target is written with alpha 0, which blending turns into "keep the
// surface's normal below".
in vec4 ex_color;

out vec4 fragData0;
out vec4 fragData1;
out vec4 fragData2;

void main()
{
    fragData0 = ex_color;
    fragData1 = vec4(0.5, 0.5, 1.0, 0.0);
    fragData2 = ex_color;
}
