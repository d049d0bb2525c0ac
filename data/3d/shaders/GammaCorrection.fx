// GammaCorrection: the final scene drawn over the whole screen with the player's gamma: each
// channel raised to GAMMA (1 at the default gamma of 0.5, which leaves the scene as it is).
parameter float Gamma : GAMMA = 1;
texture FinalScene : FINALSCENE { filter = point; address = clamp; };

technique Default
{
    pass P0
    {
        cull = none; depth = off; depthwrite = off; blend = off; alphatest = off;
        vertex {{#version 330 core
in vec3 POSITION;
in vec2 TEXCOORD0;
out vec2 uv;
void main()
{
    uv = TEXCOORD0;
    gl_Position = vec4(POSITION, 1.0);
}
}}
        fragment {{#version 330 core
uniform sampler2D FinalScene;
uniform float Gamma;
in vec2 uv;
out vec4 colour;
void main()
{
    vec3 scene = texture(FinalScene, uv).rgb;
    colour = vec4(pow(scene, vec3(Gamma)), 1.0);
}
}}
    }
}
