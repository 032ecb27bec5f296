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

// A clipmap level before its layers, or one with none: plain grey ground with
// the flat normal of level ground.
out vec4 fragData0;
out vec4 fragData1;

void main()
{
    fragData0 = vec4(0.5, 0.5, 0.5, 1.0);
    fragData1 = vec4(0.5, 0.5, 1.0, 1.0);
}
