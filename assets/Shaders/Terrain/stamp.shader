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

// A stamp drawn by tools: its texture tinted by the draw colour.
uniform sampler2D texture0;
uniform vec4 drawcolor;

in vec2 texcoord;

out vec4 fragData0;

void main()
{
    fragData0 = texture(texture0, texcoord) * drawcolor;
}
