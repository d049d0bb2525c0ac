// gui: the interface's quads. A vertex is in its object's pixels; WORLD places it on the screen
// and PROJECTION takes screen pixels (y downwards) to clip space, both row-major with the
// translation in the fourth column, applied from the left. The layout puts quads half a pixel
// before the pixel centres of the device it was made for; this device's centres lie half a
// pixel further, so every position moves by half a pixel (a texel's centre then meets a
// pixel's). The texel of DIFFUSE is tinted by the vertex colour and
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
    gl_Position = Projection * (World * vec4(POSITION, 0.0, 1.0));
    gl_Position.xy += 0.5 * vec2(Projection[0][0], Projection[1][1]) * gl_Position.w;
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
