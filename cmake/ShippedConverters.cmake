# The converters the program starts but does not build: scripts/setup.sh
# cross-builds ffmpeg.exe into .deps (its converters part), and the program
# finds it in its own folder.
#
# The Windows build does not wait for that part (CI builds the tree while it
# still runs), so the copy is a target that looks again at every build: the
# first build after the part ends copies it, a rebuilt one replaces it, and
# a build before it copies nothing. A build that leaves the program folder
# without it ends by saying so, and which command makes it: the program
# itself runs without it, but its "Add web video" cannot convert a clip.
#
# Run as a script it is one of those two steps:
#   cmake -DFROM=<built converter> -DTO=<program folder copy> -P this file
#   cmake -DCHECK=<program folder copy> -P this file
if(CMAKE_SCRIPT_MODE_FILE)
  if(DEFINED FROM)
    if(EXISTS "${FROM}")
      # Writes only when the content differs, so an unchanged converter
      # keeps its time stamp.
      configure_file("${FROM}" "${TO}" COPYONLY)
    endif()
  elseif(DEFINED CHECK AND NOT EXISTS "${CHECK}")
    get_filename_component(folder "${CHECK}" DIRECTORY)
    message(WARNING "ffmpeg.exe is missing: the program in ${folder} was built without it, so its "
      "\"Add web video\" cannot convert clips and the tests that run the converters fail. "
      "`make setup-converters` makes it (a few minutes, as root or through sudo); "
      "the next build copies it there.")
  endif()
  return()
endif()

# Called at the end of the top-level list, once every target exists. The
# check comes last, so that its warning is the build's last word: it waits
# for every target the build makes (nothing waits for it).
function(vl_converters_notice)
  if(NOT TARGET vl_shipped_converters)
    return()
  endif()
  add_custom_target(vl_converters_notice ALL
    COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/ffmpeg.exe -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Looking for ffmpeg.exe beside the program"
    VERBATIM)
  set(folders ${CMAKE_SOURCE_DIR})
  set(targets)
  while(folders)
    list(POP_FRONT folders folder)
    get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    get_property(own DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND folders ${below})
    foreach(target ${own})
      get_target_property(type ${target} TYPE)
      get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
      if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT excluded AND NOT target STREQUAL "vl_converters_notice")
        list(APPEND targets ${target})
      endif()
    endforeach()
  endwhile()
  if(targets)
    add_dependencies(vl_converters_notice ${targets})
  endif()
endfunction()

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

