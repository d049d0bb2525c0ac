# zlib's crc32 is the oracle of the resource-path checksums.
find_package(ZLIB REQUIRED)
target_link_libraries(${exe} PRIVATE ZLIB::ZLIB)
# The OpenGL test reads its window back from the X server.
find_package(X11 REQUIRED)
target_link_libraries(${exe} PRIVATE X11::X11)
# The tree end-to-end test draws with the sample effects the effect tool builds.
add_dependencies(${exe} sample_effects)
target_link_libraries(${exe} PRIVATE DDSTool)
# The sample textures and clipmap source the texture end-to-end tests load.
add_dependencies(${exe} sample_textures)
# The animation manager test builds its skeleton packs with the skeleton tool.
add_dependencies(${exe} vorlund_skeletons)
