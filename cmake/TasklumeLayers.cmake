# tasklume_layer_headers(TARGET FOLDER): makes the headers of FOLDER includable as "FOLDER/X.h" by
# TARGET and by what links it, and by nothing else. Each layer gets an include root of its own
# that holds a single link to its folder, so the repository root is never an include path and a
# layer that reaches past its link graph fails to compile.
function(tasklume_layer_headers target folder)
  set(root "${PROJECT_BINARY_DIR}/include/${target}")
  get_filename_component(name "${folder}" NAME)
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${name}" SYMBOLIC COPY_ON_ERROR)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()
