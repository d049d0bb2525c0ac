# The GUI tests load textures through a render thread on the null device, with the DDS writer's
# files and the sample GUI data.
target_link_libraries(${exe} PRIVATE DDSTool)
add_dependencies(${exe} sample_gui)
# The quad batch tests draw with the built "gui" effect.
add_dependencies(${exe} sample_effects)
