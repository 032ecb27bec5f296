@OpenGL4.Vertex
#version 400

// Sub-pixel text: a quad per glyph whose corners, relative to the text's
// origin, and whose atlas coordinates the engine hands over; the x of each
// vertex is the corner it stands for. The draw matrix carries the origin.
uniform mat4 projectionmatrix;
uniform mat4 drawmatrix;
uniform vec2 position[4];
uniform vec2 texcoords[4];

in vec3 vertex_position;

out vec2 texcoord;

void main()
{
    int corner = int(vertex_position.x);
    gl_Position = projectionmatrix * drawmatrix * vec4(position[corner], 0.0, 1.0);
    texcoord = texcoords[corner];
}

@OpenGL4.Fragment
#version 400

// The atlas holds the coverage of the red, green and blue sub-pixels
// inverted: white where the glyph leaves the pixel alone. The blend modes mix
// with one alpha per pixel, so the three coverages are averaged into it.
// Pixels no glyph touches are left alone in every blend mode.
uniform sampler2D texture0;
uniform vec4 drawcolor;

in vec2 texcoord;

out vec4 fragData0;

void main()
{
    vec3 coverage = vec3(1.0) - texture(texture0, texcoord).rgb;
    float alpha = (coverage.r + coverage.g + coverage.b) / 3.0;
    if (alpha <= 0.0) discard;
    fragData0 = vec4(drawcolor.rgb, drawcolor.a * alpha);
}
