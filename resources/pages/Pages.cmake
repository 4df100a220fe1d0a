# vl_add_page_templates(target): the program's page templates, enciphered
# into the "Resource" folder beside the program as ".vlh" containers. The
# container tool is built for the build machine from the cipher library's
# sources (the cross trees cannot run their own).
set(VL_PAGE_SOURCES ${CMAKE_SOURCE_DIR}/resources/pages/SS.html)
set(VL_PAGE_OUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Resource)

if(NOT TARGET vl_page_templates)
  find_program(VL_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
  set(VL_HOST_TOOL ${CMAKE_BINARY_DIR}/host/vlcontainer)
  set(VL_CRYPT_SOURCES Sha256.cpp Cipher.cpp CipherFactory.cpp Rijndael.cpp Tea.cpp Blowfish.cpp BlowfishTables.cpp
    Rc4Generator.cpp Xor256Block.cpp Xor256Stream.cpp ContainerFormat.cpp ContainerFile.cpp ContainerWriter.cpp
    tools/ContainerTool.cpp)
  list(TRANSFORM VL_CRYPT_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/crypt/)
  add_custom_command(
    OUTPUT ${VL_HOST_TOOL}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
    COMMAND ${VL_HOST_CXX} -std=c++17 -O1 -I${CMAKE_SOURCE_DIR} ${VL_CRYPT_SOURCES} -o ${VL_HOST_TOOL}
    DEPENDS ${VL_CRYPT_SOURCES}
    COMMENT "Building the container tool for the build machine")

  set(VL_PAGE_OUTPUTS)
  foreach(page ${VL_PAGE_SOURCES})
    get_filename_component(name ${page} NAME_WE)
    set(out ${VL_PAGE_OUT}/${name}.vlh)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VL_PAGE_OUT}
      COMMAND ${VL_HOST_TOOL} ${page} ${out}
      DEPENDS ${page} ${VL_HOST_TOOL}
      COMMENT "Enciphering the page template ${name}.vlh")
    list(APPEND VL_PAGE_OUTPUTS ${out})
  endforeach()
  add_custom_target(vl_page_templates DEPENDS ${VL_PAGE_OUTPUTS})
endif()

function(vl_add_page_templates target)
  add_dependencies(${target} vl_page_templates)
endfunction()
