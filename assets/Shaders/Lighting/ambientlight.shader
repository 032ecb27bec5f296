@OpenGL4.Vertex
#version 400

// A rectangle over the whole output, drawn by the context's DrawRect: the x of
// each vertex is the corner it stands for, placed in pixels by the engine.
uniform mat4 projectionmatrix;
uniform vec2 offset;
uniform vec2 position[4];

in vec3 vertex_position;

void main()
{
    int corner = int(vertex_position.x);
    gl_Position = projectionmatrix * vec4(position[corner] + offset, 0.0, 1.0);
}

@OpenGL4.Fragment
#version 400

// The lit picture of a world without directional lights: the geometry
// buffer's base colour (unit 1) times the ambient light, plus its emission
// (unit 3); pixels that nothing was drawn on keep the clear colour. The scene
// depth (unit 0) goes into the output's depth for the light volumes that follow.

// A geometry buffer of one sample per pixel is a plain 2-D texture, whose
// level 0 texelFetch reads with the sample index 0.
#if SAMPLES > 1
#define GeometrySampler sampler2DMS
#else
#define GeometrySampler sampler2D
#endif
uniform GeometrySampler texture0;
uniform GeometrySampler texture1;
uniform GeometrySampler texture3;
uniform vec4 ambientlight;
uniform vec2 buffersize;
uniform int isbackbuffer;

out vec4 fragData0;

void main()
{
    // The geometry buffer holds the picture mirrored in y; a window shows it upright.
    ivec2 coord = ivec2(gl_FragCoord.xy);
    if (isbackbuffer != 0) coord.y = int(buffersize.y) - 1 - coord.y;
    vec4 sum = vec4(0.0);
    float depth = 1.0;
    for (int i = 0; i < SAMPLES; ++i)
    {
        float d = texelFetch(texture0, coord, i).r;
        vec4 color = texelFetch(texture1, coord, i);
        depth = min(depth, d);
        // Chosen rather than branched: the software renderer runs both paths of a branch.
        vec4 lit = vec4(color.rgb * ambientlight.rgb + texelFetch(texture3, coord, i).rgb, color.a);
        sum += d >= 1.0 ? color : lit;
    }
    fragData0 = sum / float(SAMPLES);
    gl_FragDepth = depth;
}
