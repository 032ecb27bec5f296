@OpenGL4.Vertex
#version 400
in vec3 vertex_position;
void main()
{
    gl_Position = vec4(vertex_position, 1.0);
}
@OpenGL4.Fragment
#version 400
uniform vec4 lightdirection;
uniform vec4 lightcolor;
out vec4 fragData0;
void main()
{
    fragData0 = lightdirection + lightcolor;
}
