# Adds every folder below the current one that has a CMakeLists.txt of its
# own, except those named in PARLEX_SKIP_DIRS (paths from the source root).
function(parlex_add_subfolders)
  file(RELATIVE_PATH here ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt
       AND NOT "${here}/${child}" IN_LIST PARLEX_SKIP_DIRS)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
