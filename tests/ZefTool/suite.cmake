# The end-to-end test loads the sample models the tool builds into the data tree.
add_dependencies(${exe} sample_models)
