// props_painter: a prop drawn in its flat colour by the scene step ("Deferred", the one tree
// step its nodes meet). The world matrix is row-major with the translation in the fourth row and
// places the node relative to the camera; the camera's view and projection are column-major (the
// view's rows are the camera's axes): world position = position * World, then View and
// Projection apply from the left.
parameter float4x4 World : WORLD;
parameter float4x4 View : VIEW;
parameter float4x4 Projection : PROJECTION;
parameter float4 PropColor : PROPCOLOR = 1, 1, 1, 1;

technique Default
{
    pass P0
    {
        cull = none; depth = on; depthwrite = on; blend = off; alphatest = off;
        vertex {{#version 330 core
uniform mat4 World;
uniform mat4 View;
uniform mat4 Projection;
in vec3 POSITION;
void main()
{
    gl_Position = Projection * (View * (vec4(POSITION, 1.0) * World));
}
}}
        fragment {{#version 330 core
uniform vec4 PropColor;
out vec4 colour;
void main()
{
    colour = PropColor;
}
}}
    }
}
