@OpenGL4.Vertex
#version 400
in vec3 vertex_position;
void main()
{
    gl_Position = vec4(vertex_position, 1.0);
}
@OpenGL4.Fragment
#version 400
out vec4 fragData0;
void main()
{
    fragData0 = vec4(0, 0, 1, 1.0);
}
