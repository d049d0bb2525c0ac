// gui: the interface's quads. A vertex is in its object's pixels; WORLD places it on the screen
// and PROJECTION takes screen pixels (y downwards) to clip space, both row-major with the
// translation in the fourth column. The texel of DIFFUSE is tinted by the vertex colour and
// blended over what is drawn; no depth, both windings drawn.
parameter float4x4 World : WORLD;
parameter float4x4 Projection : PROJECTION;
texture DIFFUSE : DIFFUSE { filter = point; address = clamp; };

technique Default
{
    pass P0
    {
        cull = none; depth = off; depthwrite = off; blend = on; alphatest = off;
        vertex {{#version 330 core
uniform mat4 World;
uniform mat4 Projection;
in vec2 POSITION;
in vec4 COLOR0;
in vec3 TEXCOORD0;
out vec4 tint;
out vec2 uv;
void main()
{
    tint = COLOR0;
    uv = TEXCOORD0.xy;
    gl_Position = (vec4(POSITION, 0.0, 1.0) * World) * Projection;
}
}}
        fragment {{#version 330 core
uniform sampler2D DIFFUSE;
in vec4 tint;
in vec2 uv;
out vec4 colour;
void main()
{
    colour = texture(DIFFUSE, uv) * tint;
}
}}
    }
}
