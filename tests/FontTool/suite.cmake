# The font tool's files are read back by the game's own font reader, and the tool itself is run.
target_link_libraries(${exe} PRIVATE ZorGui)
add_dependencies(${exe} vorlund_fonts)
target_compile_definitions(${exe} PRIVATE VORLUND_FONTS_TOOL="$<TARGET_FILE:vorlund_fonts>")
