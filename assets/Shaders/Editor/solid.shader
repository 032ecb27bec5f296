@OpenGL4.Vertex
#version 400

// Editor solid view: the material's diffuse colour, shaded by a light over
// the viewer's shoulder so that faces tell apart.
uniform mat4 entitymatrix;
uniform mat4 projectioncameramatrix;
uniform mat4 cameramatrix;
uniform vec4 materialcolordiffuse;

in vec3 vertex_position;
in vec3 vertex_normal;

out vec4 ex_color;
out vec3 ex_normal;
out vec3 ex_light;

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
    ex_normal = mat3(model) * vertex_normal;
    ex_light = mat3(cameramatrix) * vec3(-0.4, 0.6, -0.7);
}

@OpenGL4.Fragment
#version 400

in vec4 ex_color;
in vec3 ex_normal;
in vec3 ex_light;

out vec4 fragData0;

void main()
{
    float lit = 0.5 + 0.5 * max(dot(normalize(ex_normal), normalize(ex_light)), 0.0);
    fragData0 = vec4(ex_color.rgb * lit, ex_color.a);
}
