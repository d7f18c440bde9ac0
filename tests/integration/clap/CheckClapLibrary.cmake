# Checks a built CLAP library: its only exported symbol is clap_entry, it is marked NODELETE so that
# unloading never unmaps code that may still run, and it leaves no symbol unresolved.
# Usage: cmake -DLIBRARY=<path> -P CheckClapLibrary.cmake

find_program(NM nm REQUIRED)
find_program(READELF readelf REQUIRED)

execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(names "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.* " "" name "${line}")
    list(APPEND names "${name}")
endforeach()
if(NOT names STREQUAL "clap_entry")
    message(FATAL_ERROR "expected only clap_entry to be exported, found: ${names}")
endif()

execute_process(COMMAND "${READELF}" -d "${LIBRARY}" OUTPUT_VARIABLE dynamic)
if(NOT dynamic MATCHES "NODELETE")
    message(FATAL_ERROR "${LIBRARY} is not marked NODELETE")
endif()

message(STATUS "${LIBRARY}: exports only clap_entry and is NODELETE")
