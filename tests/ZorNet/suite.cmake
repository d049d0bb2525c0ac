# The session probe is a program of its own that the two-process tests start, not a test file.
get_target_property(zornet_test_sources ${exe} SOURCES)
list(FILTER zornet_test_sources EXCLUDE REGEX "/SessionProbe/")
set_property(TARGET ${exe} PROPERTY SOURCES ${zornet_test_sources})
add_executable(vorlund_session_probe ${CMAKE_CURRENT_SOURCE_DIR}/ZorNet/Session/SessionProbe/SessionProbe.cpp)
target_link_libraries(vorlund_session_probe PRIVATE ZorNet)
target_include_directories(vorlund_session_probe PRIVATE ${CMAKE_SOURCE_DIR})
add_dependencies(${exe} vorlund_session_probe)
target_compile_definitions(${exe} PRIVATE VORLUND_SESSION_PROBE="$<TARGET_FILE:vorlund_session_probe>")
