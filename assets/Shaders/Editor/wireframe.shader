@OpenGL4.Vertex
#version 400

// Editor wireframe view: every surface in its material's diffuse colour, unlit.
uniform mat4 entitymatrix;
uniform mat4 projectioncameramatrix;
uniform vec4 materialcolordiffuse;

in vec3 vertex_position;

out vec4 ex_color;

void main()
{
    mat4 model = entitymatrix;
    vec4 instancecolor = vec4(model[0][3], model[1][3], model[2][3], model[3][3]);
    model[0][3] = 0.0;
    model[1][3] = 0.0;
    model[2][3] = 0.0;
    model[3][3] = 1.0;
    gl_Position = projectioncameramatrix * model * vec4(vertex_position, 1.0);
    ex_color = materialcolordiffuse * instancecolor;
}

@OpenGL4.Fragment
#version 400

in vec4 ex_color;

out vec4 fragData0;

void main()
{
    fragData0 = ex_color;
}
