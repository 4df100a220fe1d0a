# Compiler settings shared by every tree.

if(WIN32)
  set(VL_WINDOWS TRUE)
  # Programs and tests carry their runtime with them, so Wine needs no MinGW DLLs.
  add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 _WIN32_IE=0x0800 NOMINMAX)
  # strsafe.h (which dshow.h includes) otherwise turns the C string
  # functions into errors until the next include of <cwchar> or <cstdio>
  # takes them back: whether a source compiled hung on its include order.
  add_compile_definitions(STRSAFE_NO_DEPRECATE)
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  set(VL_WINDOWS FALSE)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

if(VL_WINDOWS)
  # Line tables are what a backtrace under Wine reads; full debug information
  # (types, variables) made every source of the Windows trees compile a
  # quarter slower.
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()

if(VL_SANITIZE)
  # -O1, as AddressSanitizer recommends: it finds as much as -O2 and a
  # sanitized source compiles a fifth faster. -g1 (line tables) is all the
  # sanitizers' reports use, at a tenth less compile time than -g. Both
  # come after the build type's -O2 -g and override them.
  add_compile_options(-O1 -g1)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# vl_expose(target folder...): the target's users include its headers as
# "<folder>/Name.h", and reach them only through the target. Each library
# gets an include folder of its own in the build tree that holds a link to
# each folder it exposes, so a file that includes a header of a library it
# does not link fails to compile; the edge check (scripts/check-layers.py)
# keeps the links between folders pointing downwards.
function(vl_expose target)
  set(dir ${CMAKE_BINARY_DIR}/include/${target})
  foreach(folder ${ARGN})
    get_filename_component(parent ${dir}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${dir}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${dir}/${folder} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${dir})
  else()
    target_include_directories(${target} PUBLIC ${dir})
  endif()
endfunction()

# vl_unity_build(target): in the Windows trees a library's sources are
# compiled a few at a time as one unit. The system headers (windows.h and
# the COM and shell headers behind it) are most of each source's compile
# time, and a unit reads them once for several sources; this more than
# halves the Windows build on a small machine. So file-local names
# (anonymous namespaces, statics) must not repeat within a library. The
# native tree keeps compiling every source alone, which keeps each portable
# source's includes honest. A unit includes its sources, so GCC takes a
# class of a source's anonymous namespace (a test's fixture) for one of a
# header and warns when a class with linkage derives from it (the test
# classes GoogleTest makes): that warning is off for the units.
function(vl_unity_build target)
  if(VL_WINDOWS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# vl_use_library_pch(target): in the x86_64 Windows tree the target's
# sources start from one precompiled header: windows.h with the common
# controls' and the sockets' headers, and the standard headers most
# sources use. Those were still read again by every unit of every library
# (the tests have headers of their own, vl_use_test_pch). The i686 compile
# check and the native tree read each source's own includes as they stand.
# Loaded before any of a source's includes, windows.h comes first (and
# winsock2.h before it) in every source of the Windows libraries, and so
# the Win32 names are the same in every source that sees a header.
function(vl_use_library_pch target)
  if(NOT VL_WINDOWS OR VL_PORTABLE_ONLY)
    return()
  endif()
  if(NOT TARGET vl_library_pch)
    set(source ${CMAKE_BINARY_DIR}/pch/vl_library_pch.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The libraries' precompiled header is made with this empty source.\n")
    add_library(vl_library_pch OBJECT ${source})
    target_compile_options(vl_library_pch PRIVATE -Wno-subobject-linkage)
    target_precompile_headers(vl_library_pch PRIVATE <winsock2.h> <windows.h> <commctrl.h>
      <algorithm> <cstdio> <cstring> <functional> <map> <memory> <string> <vector>)
  endif()
  target_precompile_headers(${target} REUSE_FROM vl_library_pch)
endfunction()

# vl_portable_library(name FOLDER dir SOURCES ... [POSIX_SOURCES ...]
#                     [WINDOWS_SOURCES ...] [LIBS ...] [POSIX_LIBS ...] [WINDOWS_LIBS ...])
# A static library that builds in every tree; WINDOWS_SOURCES and
# WINDOWS_LIBS join it only where Win32 exists, POSIX_* only where it does
# not. FOLDER (relative to the repository) is what it exposes.
function(vl_portable_library name)
  cmake_parse_arguments(A "" "FOLDER" "SOURCES;POSIX_SOURCES;WINDOWS_SOURCES;LIBS;POSIX_LIBS;WINDOWS_LIBS" ${ARGN})
  set(srcs ${A_SOURCES})
  set(libs ${A_LIBS})
  if(VL_WINDOWS)
    list(APPEND srcs ${A_WINDOWS_SOURCES})
    list(APPEND libs ${A_WINDOWS_LIBS})
  else()
    list(APPEND srcs ${A_POSIX_SOURCES})
    list(APPEND libs ${A_POSIX_LIBS})
  endif()
  add_library(${name} STATIC ${srcs})
  vl_expose(${name} ${A_FOLDER})
  vl_unity_build(${name})
  vl_use_library_pch(${name})
  if(libs)
    target_link_libraries(${name} PUBLIC ${libs})
  endif()
endfunction()

# vl_windows_library(name FOLDER dir SOURCES ... [LIBS ...]): a static
# library of the Windows trees that build the programs (not the i686
# compile check).
function(vl_windows_library name)
  if(NOT VL_WINDOWS OR VL_PORTABLE_ONLY)
    return()
  endif()
  cmake_parse_arguments(A "" "FOLDER" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  vl_expose(${name} ${A_FOLDER})
  vl_unity_build(${name})
  vl_use_library_pch(${name})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()
