# Compiler settings shared by every tree.

if(WIN32)
  set(VL_WINDOWS TRUE)
  # Programs and tests carry their runtime with them, so Wine needs no MinGW DLLs.
  add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 _WIN32_IE=0x0800 NOMINMAX)
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  set(VL_WINDOWS FALSE)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

if(VL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# vl_portable_library(name SOURCES ... [WINDOWS_SOURCES ...] [LIBS ...])
# A static library that builds in every tree; WINDOWS_SOURCES join it only
# where Win32 exists.
function(vl_portable_library name)
  cmake_parse_arguments(A "" "" "SOURCES;WINDOWS_SOURCES;LIBS;PUBLIC_INCLUDES" ${ARGN})
  set(srcs ${A_SOURCES})
  if(VL_WINDOWS)
    list(APPEND srcs ${A_WINDOWS_SOURCES})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${A_PUBLIC_INCLUDES})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()
