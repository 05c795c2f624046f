# parlex_compile_skin(TARGET SOURCE <skin source> OUT <skin file>
#                     [SCALE <1|2>] [DEPENDS <art files>...])
#
# Compiles a skin source with the real parlex-skinc at build time, so the
# program, its tests and its tools all read skin files made the one way a
# designer makes them. The skin (and the bitmaps the compiler writes beside
# it) is rebuilt when the source, the art or the compiler changes, before
# TARGET is built. Call it in the folder that defines TARGET.
function(parlex_compile_skin target)
  cmake_parse_arguments(ARG "" "SOURCE;OUT;SCALE" "DEPENDS" ${ARGN})
  if(NOT ARG_SOURCE OR NOT ARG_OUT)
    message(FATAL_ERROR "parlex_compile_skin(${target}) needs SOURCE and OUT")
  endif()
  if(NOT TARGET parlex-skinc)
    message(FATAL_ERROR "parlex_compile_skin(${target}) needs the parlex-skinc target")
  endif()
  get_filename_component(source "${ARG_SOURCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(out "${ARG_OUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  get_filename_component(out_dir "${out}" DIRECTORY)
  set(scale_args "")
  if(ARG_SCALE)
    set(scale_args --scale ${ARG_SCALE})
  endif()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
    COMMAND parlex-skinc compile "${source}" -o "${out}" ${scale_args}
    DEPENDS parlex-skinc "${source}" ${ARG_DEPENDS}
    COMMENT "Compiling skin ${ARG_SOURCE}"
    VERBATIM)
  # A custom target per skin keeps the rule in one place however many
  # targets read the same skin.
  string(MAKE_C_IDENTIFIER "${out}" skin_id)
  set(skin_target "parlex_skin_file_${skin_id}")
  if(NOT TARGET ${skin_target})
    add_custom_target(${skin_target} DEPENDS "${out}")
  endif()
  add_dependencies(${target} ${skin_target})
endfunction()
