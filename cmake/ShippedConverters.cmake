# The converters the program starts but does not build: scripts/setup.sh
# cross-builds ffmpeg.exe into .deps (its converters part), and the program
# finds it in its own folder.
#
# The Windows build does not wait for that part (CI builds the tree while it
# still runs), so the copy is a target that looks again at every build: the
# first build after the part ends copies it, a rebuilt one replaces it, and
# a build before it copies nothing.
#
# Run as a script (cmake -DFROM=... -DTO=... -P) it is that copy.
if(CMAKE_SCRIPT_MODE_FILE)
  if(EXISTS "${FROM}")
    # Writes only when the content differs, so an unchanged converter keeps
    # its time stamp.
    configure_file("${FROM}" "${TO}" COPYONLY)
  endif()
  return()
endif()

# Only the x86_64 program tree ships them (the converters are x86_64).
if(NOT CMAKE_CROSSCOMPILING OR VL_PORTABLE_ONLY OR NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  return()
endif()

add_custom_target(vl_shipped_converters ALL
  COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_SOURCE_DIR}/.deps/x86_64-w64-mingw32/bin/ffmpeg.exe
          -DTO=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/ffmpeg.exe -P ${CMAKE_CURRENT_LIST_FILE}
  BYPRODUCTS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/ffmpeg.exe
  COMMENT "Copying ffmpeg.exe from .deps when present"
  VERBATIM)
