// debug_render_target: one inspected render target laid on the screen. The quad's corners (0,0)
// to (1,1) are scaled and placed by WORLD and taken to the screen by PROJECTION (row vectors,
// as in Mesh). DEBUG_SAMPLER names the target's slot; COLOR_FUNC turns its texel into a
// colour: UseDepth and UseB a grey of the red or blue channel, UseA of the alpha channel,
// UseNMap a normal from -1..1 into 0..1; without it the colour is shown as it is. Without a
// sampler the quad is white.
// Defines: DEBUG_SAMPLER=GDEPTH;COLOR_FUNC=UseDepth DEBUG_SAMPLER=GALBEDO DEBUG_SAMPLER=GNORMAL;COLOR_FUNC=UseNMap DEBUG_SAMPLER=GNORMAL;COLOR_FUNC=UseB DEBUG_SAMPLER=LIGHTACCU DEBUG_SAMPLER=LIGHTACCU;COLOR_FUNC=UseA DEBUG_SAMPLER=SCENET DEBUG_SAMPLER=GNORMAL;COLOR_FUNC=UseA DEBUG_SAMPLER=FOGOFWAR DEBUG_SAMPLER=SCENET;COLOR_FUNC=UseA DEBUG_SAMPLER=OUTLINE_AND_BLOOM DEBUG_SAMPLER=GLOWINTENSITY
parameter float4x4 World : WORLD;
parameter float4x4 Projection : PROJECTION;
texture GDEPTH : GDEPTH { filter = point; address = clamp; };
texture GALBEDO : GALBEDO { filter = point; address = clamp; };
texture GNORMAL : GNORMAL { filter = point; address = clamp; };
texture LIGHTACCU : LIGHTACCU { filter = point; address = clamp; };
texture SCENET : SCENET { filter = point; address = clamp; };
texture FOGOFWAR : FOGOFWAR { filter = point; address = clamp; };
texture OUTLINE_AND_BLOOM : OUTLINE_AND_BLOOM { filter = point; address = clamp; };
texture GLOWINTENSITY : GLOWINTENSITY { filter = point; address = clamp; };

technique Default
{
    pass P0
    {
        cull = none; depth = off; depthwrite = off; blend = off; alphatest = off;
        vertex {{#version 330 core
uniform mat4 World;
uniform mat4 Projection;
in vec2 POSITION;
in vec2 TEXCOORD0;
out vec2 uv;
void main()
{
    uv = TEXCOORD0;
    gl_Position = (vec4(POSITION, 0.0, 1.0) * World) * Projection;
}
}}
        fragment {{#version 330 core
in vec2 uv;
out vec4 colour;
vec4 UseDepth(vec4 texel) { return vec4(vec3(texel.r), 1.0); }
vec4 UseB(vec4 texel) { return vec4(vec3(texel.b), 1.0); }
vec4 UseA(vec4 texel) { return vec4(vec3(texel.a), 1.0); }
vec4 UseNMap(vec4 texel) { return vec4(texel.rgb * 0.5 + 0.5, 1.0); }
vec4 UseColour(vec4 texel) { return vec4(texel.rgb, 1.0); }
#ifndef COLOR_FUNC
#define COLOR_FUNC UseColour
#endif
#ifdef DEBUG_SAMPLER
uniform sampler2D DEBUG_SAMPLER;
#endif
void main()
{
#ifdef DEBUG_SAMPLER
    colour = COLOR_FUNC(texture(DEBUG_SAMPLER, uv));
#else
    colour = vec4(1.0);
#endif
}
}}
    }
}
