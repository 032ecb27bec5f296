@OpenGL4.Vertex
#version 400

// The editor's background grid, border and axes: line surfaces placed by
// "entitymatrix" (its rows' fourth components hold the instance colour),
// coloured by their vertex colours, "materialcolordiffuse" and "Color".
uniform mat4 projectioncameramatrix;
uniform mat4 entitymatrix;
uniform vec4 materialcolordiffuse;
uniform vec4 Color;

in vec3 vertex_position;
in vec4 vertex_color;

out vec4 ex_color;

void main()
{
    mat4 model = entitymatrix;
    model[0][3] = 0.0;
    model[1][3] = 0.0;
    model[2][3] = 0.0;
    model[3][3] = 1.0;
    gl_Position = projectioncameramatrix * model * vec4(vertex_position, 1.0);
    // Vertex colours are kept inverted: a surface without colours is white.
    ex_color = vec4(1.0 - vertex_color.rgb, vertex_color.a) * materialcolordiffuse * Color;
}

@OpenGL4.Fragment
#version 400

in vec4 ex_color;

out vec4 fragData0;

void main()
{
    fragData0 = ex_color;
}
