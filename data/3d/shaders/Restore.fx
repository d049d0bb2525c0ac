// Restore: the first draw of every frame. Its pass puts the device's states back to the
// scene's defaults (back faces culled, depth test and writes on, no blending); the quad it runs
// over writes no pixel.
technique Default
{
    pass P0
    {
        cull = ccw; depth = on; depthwrite = on; blend = off; alphatest = off;
        vertex {{#version 330 core
in vec3 POSITION;
void main()
{
    gl_Position = vec4(POSITION, 1.0);
}
}}
        fragment {{#version 330 core
out vec4 colour;
void main()
{
    discard;
}
}}
    }
}
