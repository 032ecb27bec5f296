@OpenGL4.Vertex
#version 400

// The light's volume: the coarse sphere (inside out) that holds the
// unit-diameter one, scaled to the light's far range about its global position.
uniform mat4 projectioncameramatrix;
uniform vec3 lightglobalposition;
uniform vec2 lightrange;

in vec3 vertex_position;

void main()
{
    vec3 world = lightglobalposition + vertex_position * (2.0 * lightrange.y);
    gl_Position = projectioncameramatrix * vec4(world, 1.0);
}

@OpenGL4.Fragment
#version 400

// One point light on the pixels its volume covers, added to the picture: the
// geometry buffer's base colour (unit 1) lit by the light's diffuse and
// specular terms from the normal and specular intensity (unit 2), fading to
// nothing at the far range. Everything is in the camera's space.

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
uniform vec3 lightposition;
uniform vec4 lightcolor;
uniform vec4 lightspecular;
uniform vec2 lightrange;
uniform vec2 camerarange;
uniform float camerazoom;
uniform vec2 buffersize;
uniform int isbackbuffer;
#ifdef USESHADOW
uniform samplerCubeShadow texture5;
uniform float shadowmapsize;
uniform vec3 lightglobalposition;
uniform mat3 lightnormalmatrix;
uniform vec2 lightshadowmapoffset;
#endif

out vec4 fragData0;

// A pixel of one sample that the light adds nothing to is discarded, not
// skipped: the software renderer runs both paths of a branch for a block of
// pixels, but leaves the rest of the shader out for a block that is all discarded.
#if SAMPLES > 1
#define NOTHINGADDED continue
#else
#define NOTHINGADDED discard
#endif

#ifdef USESHADOW
// How far, in map texels, a sampled point is moved along its surface's normal.
const float NormalOffsetTexels = 1.5;
#endif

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

// How much of the light reaches a camera-space point: the cube face that
// holds the direction from the light is compared at the point's depth for
// that face, over KERNEL x KERNEL taps across the direction.
float Shadow(vec3 position, vec3 normal)
{
#ifdef USESHADOW
    // An unset map size (0) means no map yet: the light is unshadowed.
    if (shadowmapsize > 0.0)
    {
        // The point moves off its surface by about a texel at its distance, so that the
        // surface does not shadow itself where the light grazes it.
        float reach = length(position - lightposition) * 2.0 / shadowmapsize;
        vec3 direction = lightnormalmatrix * (position + normal * (NormalOffsetTexels * reach) - lightposition);
        float major = max(abs(direction.x), max(abs(direction.y), abs(direction.z)));
        // The offset pulls the point towards the light (x, world units) and scales its distance (y).
        float z = max(major * lightshadowmapoffset.y - lightshadowmapoffset.x, lightrange.x);
        float n = lightrange.x;
        float f = lightrange.y;
        float depth = ((f + n) / (f - n) - 2.0 * f * n / ((f - n) * z)) * 0.5 + 0.5;
        vec3 axis = normalize(direction);
        vec3 across = normalize(cross(axis, abs(axis.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0)));
        vec3 up = cross(axis, across);
        // One texel of the face at the point's distance.
        float texel = 2.0 * major / shadowmapsize;
        float lit = 0.0;
        for (int a = 0; a < KERNEL; ++a)
        {
            for (int b = 0; b < KERNEL; ++b)
            {
                vec2 step = (vec2(a, b) - float(KERNEL - 1) * 0.5) * texel;
                lit += texture(texture5, vec4(direction + across * step.x + up * step.y, depth));
            }
        }
        return lit / float(KERNEL * KERNEL);
    }
#endif
    return 1.0;
}

void main()
{
    // The geometry buffer holds the picture mirrored in y; a window shows it upright.
    ivec2 coord = ivec2(gl_FragCoord.xy);
    if (isbackbuffer != 0) coord.y = int(buffersize.y) - 1 - coord.y;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < SAMPLES; ++i)
    {
        float d = texelFetch(texture0, coord, i).r;
        if (d >= 1.0) NOTHINGADDED;
        vec3 position = ViewPosition(coord, d);
        vec3 tolight = lightposition - position;
        float distance = length(tolight);
        float fade = clamp(1.0 - distance / lightrange.y, 0.0, 1.0);
        if (fade <= 0.0) NOTHINGADDED;
        fade *= fade;
        tolight /= max(distance, 1e-6);
        vec4 normalspecular = texelFetch(texture2, coord, i);
        vec3 normal = normalize(normalspecular.xyz * 2.0 - 1.0);
        float diffuse = max(dot(normal, tolight), 0.0);
        vec3 halfway = normalize(tolight - normalize(position));
        float specular = SpecularFalloff(max(dot(normal, halfway), 0.0)) * normalspecular.a;
        // Turned away from the light, without a highlight: no shadow lookup changes the nothing it gets.
        if (diffuse <= 0.0 && specular <= 0.0) NOTHINGADDED;
        float shadow = Shadow(position, normal);
        vec3 color = texelFetch(texture1, coord, i).rgb;
        sum += (color * lightcolor.rgb * diffuse + lightspecular.rgb * specular) * fade * shadow;
    }
    fragData0 = vec4(sum / float(SAMPLES), 0.0);
}
