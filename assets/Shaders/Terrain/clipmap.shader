@OpenGL4.Vertex
#version 400

// One layer over a whole clipmap level: the corners come in pixels of the
// level, with the layer's texture coordinates (set 0) and the level's own
// 0-1 coordinates (set 1).
uniform vec2 buffersize;

in vec3 vertex_position;
in vec2 vertex_texcoords0;
in vec2 vertex_texcoords1;

out vec2 ex_layercoords;
out vec2 ex_levelcoords;

void main()
{
    gl_Position = vec4(vertex_position.xy / max(buffersize, vec2(1.0)) * 2.0 - 1.0, 0.0, 1.0);
    ex_layercoords = vertex_texcoords0;
    ex_levelcoords = vertex_texcoords1;
}

@OpenGL4.Fragment
#version 400

// Paints one layer into a clipmap level: its diffuse colour (output 0) and
// its normal (output 1), with an alpha from the layer's channel of its alpha
// map and its slope and height constraints. The first layer covers the level;
// later ones are blended over it by that alpha. The variants' defines
// (TERRAIN_LAYER_DIFFUSE0 ...) name the layer textures a set of layers has;
// this painting reads each layer's own textures and needs none of them.
uniform sampler2D texture0;  // heightmap
uniform sampler2D texture1;  // normal map
uniform sampler2D texture2;  // alpha map of the layer's group
uniform sampler2D texture5;  // diffuse
uniform sampler2D texture6;  // normal (flat when the layer has none)
uniform sampler2D texture7;  // displacement

uniform vec3 layerslopeconstraints;   // degrees: lowest, highest, fade
uniform vec3 layerheightconstraints;  // heights of 0-1: lowest, highest, fade
uniform vec3 terrainscale;
uniform float terrainresolution;
uniform int isfirstlayer;
uniform float alphamapscale;
uniform vec2 alphacoordoffset;
uniform vec4 layermask;
uniform int displacementblend;

in vec2 ex_layercoords;
in vec2 ex_levelcoords;

out vec4 fragData0;
out vec4 fragData1;

// 1 between the lowest and highest value, fading to 0 over the fade length outside.
float Band(float value, vec3 constraints)
{
    float fade = max(constraints.z, 1.0e-4);
    return smoothstep(constraints.x - fade, constraints.x, value) *
           (1.0 - smoothstep(constraints.y, constraints.y + fade, value));
}

void main()
{
    // The first layer covers the level whatever its constraints: it reads nothing of the ground.
    float alpha = 1.0;
    if (isfirstlayer == 0)
    {
        // The point of the terrain (0-1 over its whole side) this texel shows;
        // the level's range and centre are in world units.
        vec2 terraincoords = ((ex_levelcoords - 0.5) * alphamapscale + alphacoordoffset) / terrainscale.x + 0.5;
        // Samples lie on texel centres of the heightmap and the normal map.
        vec2 samplecoords = terraincoords + 0.5 / terrainresolution;
        float height = texture(texture0, samplecoords).r;
        vec3 groundnormal = normalize(texture(texture1, samplecoords).xyz * 2.0 - 1.0);
        float slope = degrees(acos(clamp(groundnormal.y, -1.0, 1.0)));
        alpha = dot(texture(texture2, samplecoords), layermask);
        alpha *= Band(slope, layerslopeconstraints) * Band(height, layerheightconstraints);
        // Displacement lets the layer's raised parts show through first.
        if (displacementblend == 1)
            alpha = clamp(alpha * 2.0 * texture(texture7, ex_layercoords).r, 0.0, 1.0);
    }
    vec4 diffuse = texture(texture5, ex_layercoords);
    vec4 normal = texture(texture6, ex_layercoords);
    fragData0 = vec4(diffuse.rgb, alpha);
    fragData1 = vec4(normal.rgb, alpha);
}
