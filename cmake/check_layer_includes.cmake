# Fails the build when a file of an engine layer includes a header of a layer above it.
# The static libraries alone cannot catch this: a header-only include links fine, and a
# static archive's missing symbol can be resolved by accident when another object pulled it
# in first. Run as: cmake -DSRC=<src dir> -DLAYER=<folder> -DALLOWED=<owners;...> -DSTAMP=<file> -P
#
# A header's owner is the folder it lives in: src/<owner>/..., or "store" for the headers
# under src/store/ (the document store and session keep their include paths "document/...").

cmake_policy(VERSION 3.25)

file(GLOB_RECURSE files "${SRC}/${LAYER}/*.cpp" "${SRC}/${LAYER}/*.h")
set(errors "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    if(EXISTS "${SRC}/store/${header}")
      set(owner store)
    elseif(EXISTS "${SRC}/${header}")
      string(REGEX REPLACE "/.*" "" owner "${header}")
    else()
      continue()  # a system or generated header
    endif()
    if(NOT owner IN_LIST ALLOWED)
      file(RELATIVE_PATH shown "${SRC}" "${file}")
      string(APPEND errors "  ${shown}: #include \"${header}\" (layer '${owner}')\n")
    endif()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "Layer '${LAYER}' may include only ${ALLOWED}; these includes reach a layer "
                      "above it:\n${errors}")
endif()
file(TOUCH "${STAMP}")
