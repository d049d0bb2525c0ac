# The end-to-end test loads the sample models the tool builds into the data tree.
add_dependencies(${exe} sample_models)
# The node end-to-end test runs the tool itself on a source of its own.
add_dependencies(${exe} vorlund_zef)
target_compile_definitions(${exe} PRIVATE VORLUND_ZEF_TOOL="$<TARGET_FILE:vorlund_zef>")
