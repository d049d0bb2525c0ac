# The program test starts the server program, so it is built first.
add_dependencies(${exe} vorlund_connectivity)
