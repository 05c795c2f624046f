# cmake -DSOURCE=<skin source> -DPALETTE=<palette> -DOUT=<new skin source>
#       -DPREFIX=<picture prefix> -P RecolourSkin.cmake
#
# Writes a skin source in another look: the source with the palette's
# colours, its pictures renamed with the prefix (so the two looks' bitmaps
# never meet in one folder), and its SVG art, recoloured, in an "art"
# folder beside the new source. The palette's rows are described in
# data/skins/dark.palette.
cmake_minimum_required(VERSION 3.20)
foreach(var SOURCE PALETTE OUT PREFIX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RecolourSkin.cmake needs -D${var}=")
  endif()
endforeach()

# The palette: lists of "from to" pairs per kind, and the art kept as it is.
file(STRINGS "${PALETTE}" palette_lines)
set(text_pairs "")
set(ground_pairs "")
set(art_pairs "")
set(kept_art "")
foreach(line IN LISTS palette_lines)
  string(REGEX REPLACE "//.*$" "" line "${line}")
  string(STRIP "${line}" line)
  if(line MATCHES "^(text|ground|art)[ \t]+(#[0-9a-fA-F]+)[ \t]+(#[0-9a-fA-F]+)$")
    string(TOLOWER "${CMAKE_MATCH_2}" from)
    string(TOLOWER "${CMAKE_MATCH_3}" to)
    list(APPEND ${CMAKE_MATCH_1}_pairs "${from}=${to}")
  elseif(line MATCHES "^keep[ \t]+(.*)$")
    string(REGEX REPLACE "[ \t]+" ";" names "${CMAKE_MATCH_1}")
    list(APPEND kept_art ${names})
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "${PALETTE}: a row that is no text, ground, art or keep row: ${line}")
  endif()
endforeach()

# Replaces every colour of the pairs in `text` (lower case in the pairs,
# either case in the text).
function(recolour out_var text pairs)
  foreach(pair IN LISTS pairs)
    string(REPLACE "=" ";" both "${pair}")
    list(GET both 0 from)
    list(GET both 1 to)
    string(TOUPPER "${from}" from_upper)
    string(REGEX REPLACE "${from}([^0-9a-fA-F]|$)" "${to}\\1" text "${text}")
    string(REGEX REPLACE "${from_upper}([^0-9a-fA-F]|$)" "${to}\\1" text "${text}")
  endforeach()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

get_filename_component(source_dir "${SOURCE}" DIRECTORY)
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}/art")
file(READ "${SOURCE}" source)

# Pictures: renamed, and their art written recoloured (or copied when kept).
string(REGEX MATCHALL "picture[ \t]+[A-Za-z0-9_]+[ \t]*=[ \t]*\"[^\"]+\"" pictures "${source}")
foreach(picture IN LISTS pictures)
  string(REGEX MATCH "picture[ \t]+([A-Za-z0-9_]+)[ \t]*=[ \t]*\"([^\"]+)\"" _ "${picture}")
  set(name "${CMAKE_MATCH_1}")
  set(art "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "(picture[ \t]+)${name}([ \t]*=)" "\\1${PREFIX}${name}\\2" source "${source}")
  string(REGEX REPLACE "(src[ \t]*=[ \t]*)${name}([ \t(])" "\\1${PREFIX}${name}\\2" source "${source}")
  get_filename_component(art_name "${art}" NAME)
  file(READ "${source_dir}/${art}" art_text)
  if(NOT art_name IN_LIST kept_art)
    recolour(art_text "${art_text}" "${art_pairs}")
  endif()
  file(WRITE "${out_dir}/art/${art_name}.new" "${art_text}")
  file(COPY_FILE "${out_dir}/art/${art_name}.new" "${out_dir}/art/${art_name}" ONLY_IF_DIFFERENT)
  file(REMOVE "${out_dir}/art/${art_name}.new")
  string(REPLACE "\"${art}\"" "\"art/${art_name}\"" source "${source}")
endforeach()

# Colours: a text's colour by the text rows, every other by the ground rows.
string(REPLACE ";" "\\;" source "${source}")
string(REPLACE "\n" ";" lines "${source}")
set(result "")
foreach(line IN LISTS lines)
  if(line MATCHES "font[ \t]*=" AND line MATCHES "([ \t{])color[ \t]*=[ \t]*(#[0-9a-fA-F]+)")
    # The text's own colour first, marked so the ground rows pass it by.
    string(REGEX MATCH "([ \t{])color[ \t]*=[ \t]*(#[0-9a-fA-F]+)" text_colour "${line}")
    string(TOLOWER "${CMAKE_MATCH_2}" colour)
    recolour(colour "${colour}" "${text_pairs}")
    string(REGEX REPLACE "([ \t{])color([ \t]*=[ \t]*)#[0-9a-fA-F]+" "\\1color\\2@TEXT@" line "${line}")
    recolour(line "${line}" "${ground_pairs}")
    string(REPLACE "@TEXT@" "${colour}" line "${line}")
  else()
    recolour(line "${line}" "${ground_pairs}")
  endif()
  string(APPEND result "${line}\n")
endforeach()
string(REGEX REPLACE "\n$" "" result "${result}")

file(WRITE "${OUT}.new" "${result}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
