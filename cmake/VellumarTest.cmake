# vl_add_test(name SOURCES ... LIBS ... [WINDOWS_ONLY] [NATIVE_ONLY] [TIMEOUT s])
#
# One GoogleTest program per behaviour, registered with CTest as one test.
# In the Windows tree CTest runs it through scripts/wine-test.sh, the
# cross-compiling emulator, which runs it in a Wine session that no other
# running test uses (its own prefix, registry, library folder and display)
# and bounds its run time; so tests that change the registry, the library's
# folder or the desktop still run side by side.

# A test reaches the code under test only through the libraries it links;
# of the tree it sees the tests' own headers ("tests/...").
function(vl_use_test_headers target)
  set(dir ${CMAKE_BINARY_DIR}/include/tests)
  if(NOT EXISTS ${dir}/tests)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/tests ${dir}/tests SYMBOLIC)
  endif()
  target_include_directories(${target} PRIVATE ${dir})
endfunction()

# vl_use_test_pch(target [WINDOWS]): the target's sources start from one of
# the tests' precompiled headers. GoogleTest's headers, and windows.h, the
# common controls' header and the window framework's headers in a window
# test, were most of a test source's compile time, read again by every test
# program; each header, compiled once, serves them all. A portable test
# takes the one without windows.h even in the Windows trees: loading the
# larger header costs a small source more than it saves. Every Windows test
# links the window framework. The precompiling targets take the tests' own
# libraries and flags so that the compiler accepts their headers (a header
# it refuses it reads as text, with a warning).
function(vl_use_test_pch target)
  if(VL_WINDOWS AND "WINDOWS" IN_LIST ARGN)
    vl_reuse_test_pch(${target} vl_test_pch_win)
  else()
    vl_reuse_test_pch(${target} vl_test_pch)
  endif()
endfunction()

function(vl_reuse_test_pch target pch)
  if(NOT TARGET ${pch})
    set(source ${CMAKE_BINARY_DIR}/tests/pch/${pch}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The tests' precompiled header is made with this empty source.\n")
    add_library(${pch} OBJECT ${source})
    target_link_libraries(${pch} PRIVATE GTest::gtest GTest::gtest_main Threads::Threads)
    set(headers <gtest/gtest.h> <algorithm> <cstdio> <cstring> <functional> <memory> <string> <vector>)
    if(pch STREQUAL "vl_test_pch_win")
      target_link_libraries(${pch} PRIVATE vl_framework)
      list(PREPEND headers <winsock2.h> <windows.h> <commctrl.h>)
      list(APPEND headers <framework/Afx.h>)
    endif()
    target_precompile_headers(${pch} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()

# vl_use_wine_session(test): the Windows test takes one of the Wine session
# slots of scripts/run-tests.sh while it runs (see scripts/wine-test.sh).
function(vl_use_wine_session test)
  if(VL_WINDOWS)
    set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS "sessions:1")
  endif()
endfunction()

# vl_test_costs(test seconds [test seconds ...]): what the folder's longest
# Windows tests take, in seconds, on eight processors with every session
# slot busy. CTest starts the costliest tests first; in a fresh tree it has
# no times of its own, and a long test it happened to start last ran on
# alone after the others (a CI run's Windows tests: 281 s in declaration
# order, 236 s longest first).
function(vl_test_costs)
  set(rest ${ARGN})
  while(rest)
    list(POP_FRONT rest test seconds)
    if(TEST ${test})
      set_tests_properties(${test} PROPERTIES COST ${seconds})
    endif()
  endwhile()
endfunction()

function(vl_add_test name)
  if(NOT VL_BUILD_TESTS OR VL_PORTABLE_ONLY)
    return()
  endif()
  cmake_parse_arguments(A "WINDOWS_ONLY;NATIVE_ONLY" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(A_WINDOWS_ONLY AND NOT VL_WINDOWS)
    return()
  endif()
  if(A_NATIVE_ONLY AND VL_WINDOWS)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  vl_use_test_headers(${name})
  vl_unity_build(${name})
  if(A_WINDOWS_ONLY)
    vl_use_test_pch(${name} WINDOWS)
  else()
    vl_use_test_pch(${name})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} ENVIRONMENT "VL_TEST_TIMEOUT=${A_TIMEOUT}")
  vl_use_wine_session(${name})
endfunction()

# vl_use_image_fixtures(target): the pictures made at build time for the
# image tests (tests/image), reached through tests/image/ImageFixtures.h.
function(vl_use_image_fixtures target)
  if(TARGET ${target})
    # The pictures are made before the program links, not before it
    # compiles: ImageMagick's minute does not hold the compilers up.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/tests/image/fixtures/stamp)
    target_compile_definitions(${target} PRIVATE VL_IMAGE_FIXTURES="${CMAKE_BINARY_DIR}/tests/image/fixtures"
      VL_IMAGE_REGRESSION="${CMAKE_SOURCE_DIR}/tests/image/codecs/regression")
  endif()
endfunction()

# vl_use_program_images(target): the pictures the build draws into "images"
# beside the program, copied beside the test programs, where the views and
# buttons look for them. One target makes the copy for every test: copies made
# by each test after linking ran at once in a parallel build and collided.
function(vl_use_program_images target)
  if(TARGET ${target})
    if(NOT TARGET vl_test_images)
      add_custom_target(vl_test_images
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/bin/images ${CMAKE_BINARY_DIR}/tests/images
        COMMENT "Pictures beside the test programs")
      add_dependencies(vl_test_images vl_tab_images vl_edit_images vl_editvideo_images vl_import_images
        vl_photo_view_images vl_bar_images)
    endif()
    add_dependencies(${target} vl_test_images)
  endif()
endfunction()
