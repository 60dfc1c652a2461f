# Fails when including cmake/Kv.cmake rewrites its placeholder source though
# the text is the same (every configure would then rebuild each library that
# uses it), or leaves a changed placeholder as it is.
#   cmake -DKV_CMAKE=<path of Kv.cmake> -P PlaceholderCheck.cmake
if(DEFINED ENV{TMPDIR} AND NOT "$ENV{TMPDIR}" STREQUAL "")
  set(tmp "$ENV{TMPDIR}")
else()
  set(tmp "/tmp")
endif()
string(RANDOM LENGTH 16 tag)
# Kv.cmake writes into the build tree it is included from: here a folder of
# this run's own.
set(CMAKE_BINARY_DIR "${tmp}/kv-placeholder-${tag}")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR})
set(placeholder ${CMAKE_BINARY_DIR}/kv_empty.cpp)

include(${KV_CMAKE})
file(READ ${placeholder} text)
# Made old, so that a rewrite shows in its time even within the same second.
execute_process(COMMAND touch -d "2001-06-01 12:00:00" ${placeholder} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot set the placeholder's time")
endif()
include(${KV_CMAKE})
file(TIMESTAMP ${placeholder} year "%Y" UTC)

file(WRITE ${placeholder} "// changed\n")
include(${KV_CMAKE})
file(READ ${placeholder} restored)
file(REMOVE_RECURSE ${CMAKE_BINARY_DIR})

if(NOT year STREQUAL "2001")
  message(FATAL_ERROR "a configure rewrote the placeholder source though its text had not changed")
endif()
if(NOT restored STREQUAL text)
  message(FATAL_ERROR "a configure left a changed placeholder source as it was")
endif()
message(STATUS "the placeholder source is written only when it changes")
