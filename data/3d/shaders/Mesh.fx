// Mesh: a textured mesh lit by one directional light over an ambient term.
// Matrices are row-major with the translation in the fourth row; the renderer sets them
// transposed, so they arrive as themselves and "position * World" is the row vector times the
// world matrix.
// Defines: SKIN=1
parameter float4x4 World : WORLD;
parameter float4x4 Projection : PROJECTION;
parameter float3 LightDir : LIGHTDIR = 0, 0, 1;
parameter float4 LightColor : LIGHTCOLOR = 1, 1, 1, 1;
parameter float4 Ambient : AMBIENT = 0.2, 0.2, 0.2, 1;
parameter float4 InstanceRow : INSTANCEROW < bool InstanceData = true; >;
texture Diffuse : DIFFUSE { filter = point; address = clamp; };

technique Default
{
    pass P0
    {
        cull = ccw; depth = on; depthwrite = on; blend = off; alphatest = off;
        vertex {{#version 330 core
uniform mat4 World;
uniform mat4 Projection;
in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD0;
out vec3 normal;
out vec2 uv;
void main()
{
    normal = (vec4(NORMAL, 0.0) * World).xyz;
    uv = TEXCOORD0;
    gl_Position = (vec4(POSITION, 1.0) * World) * Projection;
}
}}
        fragment {{#version 330 core
uniform sampler2D Diffuse;
uniform vec3 LightDir;
uniform vec4 LightColor;
uniform vec4 Ambient;
in vec3 normal;
in vec2 uv;
out vec4 colour;
void main()
{
    float lit = max(dot(normalize(normal), -LightDir), 0.0);
    vec4 texel = texture(Diffuse, uv);
    colour = vec4(texel.rgb * (Ambient.rgb + LightColor.rgb * lit), texel.a);
}
}}
    }
}

technique Instanced
{
    pass P0
    {
        cull = ccw; depth = on; depthwrite = on; blend = off; alphatest = off;
        vertex {{#version 330 core
uniform mat4 World;
uniform mat4 Projection;
in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD0;
// The instance's offset in world units: instance elements take the usage indices from 3.
in vec4 TEXCOORD3;
out vec3 normal;
out vec2 uv;
void main()
{
    vec4 InstanceRow = TEXCOORD3;
    normal = (vec4(NORMAL, 0.0) * World).xyz;
    uv = TEXCOORD0;
    vec4 world = vec4(POSITION, 1.0) * World;
    gl_Position = vec4(world.xyz + InstanceRow.xyz, 1.0) * Projection;
}
}}
        fragment {{#version 330 core
uniform sampler2D Diffuse;
uniform vec3 LightDir;
uniform vec4 LightColor;
uniform vec4 Ambient;
in vec3 normal;
in vec2 uv;
out vec4 colour;
void main()
{
    float lit = max(dot(normalize(normal), -LightDir), 0.0);
    vec4 texel = texture(Diffuse, uv);
    colour = vec4(texel.rgb * (Ambient.rgb + LightColor.rgb * lit), texel.a);
}
}}
    }
}
