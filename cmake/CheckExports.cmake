# Checks that a shared libtorv exports exactly the API: every dynamic symbol it defines is declared
# with TORV_API in a public header, and every such declaration is exported.
#
#   cmake -DLIBRARY=build/ci/src/libtorv.so -DHEADERS="include/torv/parser.h;..." \
#         [-DNM=nm] -P cmake/CheckExports.cmake
foreach(required LIBRARY HEADERS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "CheckExports: set -D${required}=...")
  endif()
endforeach()
if(NOT DEFINED NM)
  set(NM nm)
endif()

# Names declared with TORV_API: the identifier before the first "(" of a function, or before the
# "[" or ";" of a table.
set(declared "")
foreach(header IN LISTS HEADERS)
  file(READ "${header}" text)
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  # Each match stops before its ";", which would split a CMake list.
  string(REGEX MATCHALL "TORV_API[^;]*" declarations "${text}")
  foreach(declaration IN LISTS declarations)
    string(REGEX REPLACE "[\n\t ]+" " " declaration "${declaration}")
    if(declaration MATCHES "([A-Za-z_][A-Za-z0-9_]*) ?\\(")
      list(APPEND declared "${CMAKE_MATCH_1}")
    elseif(declaration MATCHES "([A-Za-z_][A-Za-z0-9_]*) ?(\\[[^]]*\\])? ?$")
      list(APPEND declared "${CMAKE_MATCH_1}")
    else()
      message(FATAL_ERROR "CheckExports: cannot read the declaration '${declaration}'")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES declared)
list(SORT declared)

execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "CheckExports: '${NM} -D --defined-only ${LIBRARY}' failed")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^ ]+)$")
    list(APPEND exported "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES exported)
list(SORT exported)

set(unexpected ${exported})
list(REMOVE_ITEM unexpected ${declared})
set(missing ${declared})
list(REMOVE_ITEM missing ${exported})
list(LENGTH declared declaredCount)
if(unexpected OR missing OR declaredCount EQUAL 0)
  list(JOIN unexpected " " unexpectedText)
  list(JOIN missing " " missingText)
  message(FATAL_ERROR "CheckExports: ${LIBRARY} does not export exactly the API.\n"
    "  exported but not declared: ${unexpectedText}\n"
    "  declared but not exported: ${missingText}")
endif()
message(STATUS "CheckExports: ${LIBRARY} exports the ${declaredCount} API symbols and nothing else")
