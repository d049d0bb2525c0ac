# The GUI tests load textures through a render thread on the null device, with the DDS and font writers'
# files and the sample GUI data.
target_link_libraries(${exe} PRIVATE DDSTool FontTool)
add_dependencies(${exe} sample_gui)
# The quad batch tests draw with the built "gui" effect.
add_dependencies(${exe} sample_effects)
