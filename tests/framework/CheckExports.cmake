# Fails unless the plug-in at PLUGIN exports exactly the symbols in EXPECTED
# (a ;-list) among its defined dynamic symbols.
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${PLUGIN}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PLUGIN}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(found "")
foreach(line ${lines})
  string(REGEX MATCH "^[^ ]+" name "${line}")
  string(REGEX MATCH "^[^ ]+ ([A-Za-z])" kind "${line}")
  # Only code and data count; the linker's own markers are absolute (A).
  if(kind MATCHES " [TtDdBbRrWwVvi]$")
    list(APPEND found ${name})
  endif()
endforeach()
list(SORT found)
set(want ${EXPECTED})
list(SORT want)
if(NOT found STREQUAL want)
  message(FATAL_ERROR "exports of ${PLUGIN}: '${found}', expected '${want}'")
endif()
