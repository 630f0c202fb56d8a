# velpra_rebuild_when_key_changes(TARGET KEY_FILE KEY): makes the ExternalProject TARGET start
# again from its download step (unpacking afresh, patching, configuring, building, installing)
# whenever KEY differs from the one it was last built with. ExternalProject reruns a step only
# when the step's own command line changes; a changed patch file, toolchain file or compiler
# leaves every command line as it was, so an existing build tree would keep, and hand on, the
# library built the old way. KEY_FILE is rewritten only when the key changes (file(CONFIGURE)
# keeps the file and its time otherwise), and the download step depends on it.
function(velpra_rebuild_when_key_changes target key_file key)
  file(CONFIGURE OUTPUT ${key_file} CONTENT "${key}\n")
  ExternalProject_Add_StepDependencies(${target} download ${key_file})
endfunction()
