# What the packaging tests' scripts share (include()d by them).

# Runs a command; on failure ends the script with the command and all it
# wrote. What it wrote is left in `output` for the caller.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${line}\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# Every file below dir, as paths relative to it, in sorted order.
function(sorted_files dir result)
  file(GLOB_RECURSE files RELATIVE "${dir}" "${dir}/*")
  list(SORT files)
  set(${result} "${files}" PARENT_SCOPE)
endfunction()
