# The tool test runs the built tool.
add_dependencies(${exe} vorlund_skeletons)
