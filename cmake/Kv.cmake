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

# One test program per folder of tests/, run through CTest.
function(kv_test name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} kv_testing GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  kv_link_whole_platform(${name})
  # CTest starts the program once per test case; as a position-independent
  # executable each start would first relocate about a million pointers
  # (a third of a second under the sanitizers), more than most tests run.
  target_link_options(${name} PRIVATE -no-pie)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
