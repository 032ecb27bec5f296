@OpenGL4.Vertex
#version 400

// The box of an occlusion query: the unit box scaled and placed by
// "entitymatrix" (its fourth components hold a colour, not used). Only depth
// counts: colour writes are off while queries draw.
uniform mat4 entitymatrix;
uniform mat4 projectioncameramatrix;

in vec3 vertex_position;

void main()
{
    mat4 model = entitymatrix;
    model[0][3] = 0.0;
    model[1][3] = 0.0;
    model[2][3] = 0.0;
    model[3][3] = 1.0;
    gl_Position = projectioncameramatrix * model * vec4(vertex_position, 1.0);
}

@OpenGL4.Fragment
#version 400

out vec4 fragData0;

void main()
{
    fragData0 = vec4(1.0);
}
