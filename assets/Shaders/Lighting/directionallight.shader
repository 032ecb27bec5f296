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

// One directional light over the whole picture, in the camera's space: the
// geometry buffer's base colour (unit 1) lit by the ambient term (zero for
// every light but the first) and the light's diffuse and specular terms from
// the normal and specular intensity (unit 2), plus the emission (unit 3).
// Pixels that nothing was drawn on keep the clear colour in the first pass
// and get nothing from the others. The scene depth (unit 0) goes into the
// output's depth for the light volumes that follow.
//
// With FORWARD defined this is the back half of a model's fragment stage
// instead (the camera's one-pass drawing): the model's own fragment stage
// comes first, its main renamed MaterialMain and its outputs fragData0 to 2
// renamed materialFragData0 to 2, and its values are lit as the first pass
// lights them once the geometry buffer has stored them, by the same function.

#ifndef FORWARD
// A geometry buffer of one sample per pixel is a plain 2-D texture, whose
// level 0 texelFetch reads with the sample index 0.
#if SAMPLES > 1
#define GeometrySampler sampler2DMS
#else
#define GeometrySampler sampler2D
#endif
uniform GeometrySampler texture0;
uniform GeometrySampler texture1;
uniform GeometrySampler texture2;
uniform GeometrySampler texture3;
#endif
uniform vec4 ambientlight;
uniform vec4 lightcolor;
uniform vec4 lightspecular;
uniform vec3 lightdirection;
uniform vec2 camerarange;
uniform float camerazoom;
uniform vec2 buffersize;
uniform int isbackbuffer;
#ifdef USESHADOW
uniform sampler2DShadow texture5;
uniform float shadowmapsize;
uniform mat3 lightnormalmatrix0;
#if SHADOWSTAGES > 1
uniform mat3 lightnormalmatrix1;
#endif
#if SHADOWSTAGES > 2
uniform mat3 lightnormalmatrix2;
#endif
#if SHADOWSTAGES > 3
uniform mat3 lightnormalmatrix3;
#endif
uniform vec2 lightshadowmapoffset[SHADOWSTAGES];
uniform vec3 lightposition[SHADOWSTAGES];
uniform float shadowstagerange[4];
#endif

out vec4 fragData0;

// The specular term's sharpness: the cosine to the power 32, by five squarings
// (pow is many times slower on software renderers).
float SpecularFalloff(float cosine)
{
    float power = cosine * cosine;
    power *= power;
    power *= power;
    power *= power;
    return power * power;
}

// The camera-space point of a geometry-buffer pixel and its depth (perspective).
vec3 ViewPosition(ivec2 coord, float depth)
{
    float n = camerarange.x;
    float f = camerarange.y;
    float z = 2.0 * n * f / ((f + n) - (depth * 2.0 - 1.0) * (f - n));
    vec2 ndc = (vec2(coord) + 0.5) / buffersize * 2.0 - 1.0;
    float scale = 1.0 / camerazoom;
    return vec3(ndc.x * z * scale * buffersize.x / buffersize.y, -ndc.y * z * scale, z);
}

#ifdef USESHADOW
// Each cascade's map covers this depth on either side of its centre along the light.
const float CascadeDepth = 150.0;

// From the camera's space into a stage's map: x and y in stage diameters
// (y downwards), z along the light in world units.
mat3 StageMatrix(int stage)
{
#if SHADOWSTAGES > 1
    if (stage == 1) return lightnormalmatrix1;
#endif
#if SHADOWSTAGES > 2
    if (stage == 2) return lightnormalmatrix2;
#endif
#if SHADOWSTAGES > 3
    if (stage == 3) return lightnormalmatrix3;
#endif
    return lightnormalmatrix0;
}
#endif

// How much of the light reaches a camera-space point: the cascade whose
// range holds the point's depth is sampled over KERNEL x KERNEL texels of its
// column; beyond the last stage everything is lit. The cascade is found
// before any tap, and a point that needs none (beyond the last stage, no map
// yet) runs no row of the kernel: the software renderer runs both sides of an
// if for every pixel, but leaves a loop after the first pass (run under an
// empty mask) that no pixel of the block goes on, so a block of the far
// ground or the background takes one masked tap instead of KERNEL x KERNEL.
float Shadow(vec3 position)
{
#ifdef USESHADOW
    int stage = 0;
    while (stage < SHADOWSTAGES && position.z > shadowstagerange[stage]) ++stage;
    // An unset map size (0) means no map yet: the light is unshadowed.
    int rows = shadowmapsize > 0.0 && stage < SHADOWSTAGES ? KERNEL : 0;
    stage = min(stage, SHADOWSTAGES - 1);
    vec3 q = StageMatrix(stage) * (position - lightposition[stage]);
    // The offset pulls the point towards the light (x, world units) and scales its depth (y).
    vec2 offset = lightshadowmapoffset[stage];
    float depth = (q.z * offset.y - offset.x) / (2.0 * CascadeDepth) + 0.5;
    float texel = 1.0 / shadowmapsize;
    vec2 uv = q.xy + 0.5;
    float lit = 0.0;
    for (int a = 0; a < rows; ++a)
    {
        for (int b = 0; b < KERNEL; ++b)
        {
            vec2 tap = uv + (vec2(a, b) - float(KERNEL - 1) * 0.5) * texel;
            // Taps stay inside the stage's own column.
            tap = clamp(tap, vec2(0.5 * texel), vec2(1.0 - 0.5 * texel));
            lit += texture(texture5, vec3((float(stage) + tap.x) / float(SHADOWSTAGES), tap.y, depth));
        }
    }
    if (rows > 0) return lit / float(KERNEL * KERNEL);
#endif
    return 1.0;
}

// The lit colour of one geometry-buffer sample at a pixel (in the buffer's
// rows) from what the buffer holds there: the depth, the base colour, the
// packed normal with the specular intensity, and the emission. The first
// light (its ambient alpha above 0) gives the background, depth 1, its base
// colour, and adds the emission; the others give the background nothing.
vec4 LightSample(ivec2 coord, float d, vec4 color, vec4 normalspecular, vec3 emission)
{
    bool first = ambientlight.a > 0.0;
    vec3 tolight = normalize(-lightdirection);
    vec3 normal = normalize(normalspecular.xyz * 2.0 - 1.0);
    vec3 position = ViewPosition(coord, d);
    float shadow = Shadow(position);
    float diffuse = max(dot(normal, tolight), 0.0) * shadow;
    vec3 halfway = normalize(tolight - normalize(position));
    float specular = SpecularFalloff(max(dot(normal, halfway), 0.0)) * normalspecular.a * shadow;
    vec3 lit = color.rgb * (ambientlight.rgb + lightcolor.rgb * diffuse) + lightspecular.rgb * specular;
    if (first) lit += emission;
    vec4 background = first ? color : vec4(0.0);
    return d >= 1.0 ? background : vec4(lit, first ? color.a : 0.0);
}

// The geometry buffer holds the picture mirrored in y; a window shows it upright.
ivec2 BufferCoord()
{
    ivec2 coord = ivec2(gl_FragCoord.xy);
    if (isbackbuffer != 0) coord.y = int(buffersize.y) - 1 - coord.y;
    return coord;
}

#ifdef FORWARD
// A value as the geometry buffer's 8-bit colour textures store it.
vec4 EightBit(vec4 value)
{
    return round(clamp(value, 0.0, 1.0) * 255.0) / 255.0;
}

void main()
{
    MaterialMain();
    // The depth as the buffer's 24-bit depth texture stores it.
    const float DepthLevels = 16777215.0;
    float d = round(clamp(gl_FragCoord.z, 0.0, 1.0) * DepthLevels) / DepthLevels;
    fragData0 = LightSample(BufferCoord(), d, EightBit(materialFragData0), EightBit(materialFragData1),
                            EightBit(materialFragData2).rgb);
}
#else
void main()
{
    ivec2 coord = BufferCoord();
    vec4 sum = vec4(0.0);
    float depth = 1.0;
    // Every sample is lit and the background chosen after: the software renderer
    // runs a branch for a block of pixels as both of its paths, at twice the cost.
    for (int i = 0; i < SAMPLES; ++i)
    {
        float d = texelFetch(texture0, coord, i).r;
        depth = min(depth, d);
        sum += LightSample(coord, d, texelFetch(texture1, coord, i), texelFetch(texture2, coord, i),
                           texelFetch(texture3, coord, i).rgb);
    }
    fragData0 = sum / float(SAMPLES);
    gl_FragDepth = depth;
}
#endif
