# SQLite 3 and libjpeg-turbo. Native trees link Debian's own libraries; the
# MinGW trees link the static libraries scripts/setup.sh cross-built into
# .deps/<triplet>.

if(CMAKE_CROSSCOMPILING AND VL_PORTABLE_ONLY)
  # The compile check links nothing; the set-up gives it the headers only.
  set(VL_DEPS_PREFIX ${CMAKE_SOURCE_DIR}/.deps/${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
  if(NOT EXISTS ${VL_DEPS_PREFIX}/include/sqlite3.h OR NOT EXISTS ${VL_DEPS_PREFIX}/include/jpeglib.h)
    message(FATAL_ERROR "Missing ${VL_DEPS_PREFIX}: run scripts/setup.sh")
  endif()
  foreach(dep vl_dep_sqlite3 vl_dep_jpeg)
    add_library(${dep} INTERFACE)
    target_include_directories(${dep} SYSTEM INTERFACE ${VL_DEPS_PREFIX}/include)
  endforeach()
elseif(CMAKE_CROSSCOMPILING)
  set(VL_DEPS_PREFIX ${CMAKE_SOURCE_DIR}/.deps/${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
  if(NOT EXISTS ${VL_DEPS_PREFIX}/lib/libsqlite3.a)
    message(FATAL_ERROR "Missing ${VL_DEPS_PREFIX}: run scripts/setup.sh")
  endif()
  add_library(vl_dep_sqlite3 STATIC IMPORTED)
  set_target_properties(vl_dep_sqlite3 PROPERTIES
    IMPORTED_LOCATION ${VL_DEPS_PREFIX}/lib/libsqlite3.a
    INTERFACE_INCLUDE_DIRECTORIES ${VL_DEPS_PREFIX}/include)
  add_library(vl_dep_jpeg STATIC IMPORTED)
  set_target_properties(vl_dep_jpeg PROPERTIES
    IMPORTED_LOCATION ${VL_DEPS_PREFIX}/lib/libjpeg.a
    INTERFACE_INCLUDE_DIRECTORIES ${VL_DEPS_PREFIX}/include)
else()
  find_package(SQLite3 REQUIRED)
  find_package(JPEG REQUIRED)
  add_library(vl_dep_sqlite3 INTERFACE)
  target_link_libraries(vl_dep_sqlite3 INTERFACE SQLite::SQLite3)
  add_library(vl_dep_jpeg INTERFACE)
  target_link_libraries(vl_dep_jpeg INTERFACE JPEG::JPEG)
endif()

if(VL_BUILD_TESTS AND NOT VL_PORTABLE_ONLY)
  if(CMAKE_CROSSCOMPILING)
    set(GTest_DIR ${VL_DEPS_PREFIX}/lib/cmake/GTest)
  endif()
  find_package(GTest REQUIRED)
  find_package(Threads REQUIRED)
endif()
