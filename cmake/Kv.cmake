# One static library per folder of the layout. Every .cpp below the folder
# belongs to it, so adding a file needs no edit here.
# Written only when its text changes, so a configure does not make every
# library that uses it rebuild.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/kv_empty.cpp
     CONTENT "// placeholder for a library with no sources yet\n")

function(kv_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    set(srcs ${CMAKE_BINARY_DIR}/kv_empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# The simulated machine maps the real WAPI library, which takes every
# platform call from the program that loads it: a program (or test program)
# that may load it carries the whole platform, not only the parts its own
# code calls.
function(kv_link_whole_platform name)
  target_link_options(${name} PRIVATE "LINKER:--whole-archive" "$<TARGET_FILE:platform>" "LINKER:--no-whole-archive")
endfunction()

# One test program per folder of tests/, run through CTest as SHARDS
# processes (default 2), each running its share of the program's tests one
# after another. Starting a sanitizer build of a test program costs a third of
# a second, more than most tests run, so a process per test would spend most
# of the stage starting programs. Each test still makes its machine in a
# folder of its own; tests/TestWatch.cpp names the test that crashes, leaks or
# hangs, since the process holds many.
function(kv_test name)
  cmake_parse_arguments(A "" "SHARDS" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/TestWatch.cpp)
  target_link_libraries(${name} PRIVATE ${A_DEPS} kv_testing GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  kv_link_whole_platform(${name})
  # Each start of a position-independent executable would first relocate
  # about a million pointers (a third of a second under the sanitizers).
  target_link_options(${name} PRIVATE -no-pie)
  if(NOT A_SHARDS)
    set(A_SHARDS 2)
  endif()
  math(EXPR last "${A_SHARDS} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}.${i} COMMAND ${name})
    set_tests_properties(${name}.${i} PROPERTIES TIMEOUT 900
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()
