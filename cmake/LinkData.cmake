# cmake -DSOURCE=<data sources> -DTARGET=<build data folder> -P LinkData.cmake
#
# Links every entry of the source data folder except the skin sources into
# the build's data folder, and drops links whose source is gone.
file(MAKE_DIRECTORY "${TARGET}")
file(GLOB entries RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(entry ${entries})
  if(entry STREQUAL "skins" OR entry STREQUAL "CMakeLists.txt")
    continue()
  endif()
  if(NOT IS_SYMLINK "${TARGET}/${entry}" AND NOT EXISTS "${TARGET}/${entry}")
    file(CREATE_LINK "${SOURCE}/${entry}" "${TARGET}/${entry}" SYMBOLIC)
  endif()
endforeach()
file(GLOB made RELATIVE "${TARGET}" "${TARGET}/*")
foreach(entry ${made})
  if(IS_SYMLINK "${TARGET}/${entry}" AND NOT EXISTS "${SOURCE}/${entry}")
    file(REMOVE "${TARGET}/${entry}")
  endif()
endforeach()
