# vl_add_program_resources(target): links the compiled Vellumar.rc into target. The
# built-in language files come from resources/language/Texts.txt through
# MakeLanguageFiles.py, so both files always carry the same keys.
set(VL_RESOURCE_DIR ${CMAKE_SOURCE_DIR}/resources)
set(VL_LANGUAGE_OUT ${CMAKE_BINARY_DIR}/resources)

find_package(Python3 REQUIRED COMPONENTS Interpreter)

if(NOT TARGET vl_language_files)
  add_custom_command(
    OUTPUT ${VL_LANGUAGE_OUT}/Multi_eng.ini ${VL_LANGUAGE_OUT}/Multi_ch.ini
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VL_LANGUAGE_OUT}
    COMMAND Python3::Interpreter ${VL_RESOURCE_DIR}/language/MakeLanguageFiles.py
            ${VL_RESOURCE_DIR}/language/Texts.txt ${VL_LANGUAGE_OUT}
    DEPENDS ${VL_RESOURCE_DIR}/language/Texts.txt ${VL_RESOURCE_DIR}/language/MakeLanguageFiles.py
    COMMENT "Writing the built-in language files")
  set(_vl_language_targets ${VL_LANGUAGE_OUT}/Multi_eng.ini ${VL_LANGUAGE_OUT}/Multi_ch.ini)
  # The program folder gets the current files, as an installer puts them: the
  # programs take the files they find there, and a file left from an older
  # build would lack the texts added since.
  if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
    set(_vl_installed ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Language)
    add_custom_command(
      OUTPUT ${_vl_installed}/Multi_eng.ini ${_vl_installed}/Multi_ch.ini
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_vl_installed}
      COMMAND ${CMAKE_COMMAND} -E copy ${VL_LANGUAGE_OUT}/Multi_eng.ini ${VL_LANGUAGE_OUT}/Multi_ch.ini
              ${_vl_installed}
      DEPENDS ${VL_LANGUAGE_OUT}/Multi_eng.ini ${VL_LANGUAGE_OUT}/Multi_ch.ini
      COMMENT "Putting the language files into the program folder")
    list(APPEND _vl_language_targets ${_vl_installed}/Multi_eng.ini ${_vl_installed}/Multi_ch.ini)
  endif()
  add_custom_target(vl_language_files DEPENDS ${_vl_language_targets})
endif()

# The category tree's pictures are drawn at build time beside the language
# files, where the resource script finds them.
set(VL_TREE_BITMAPS TreeClosed.bmp TreeOpen.bmp TreeCategory.bmp TreeCategorySelected.bmp)
list(TRANSFORM VL_TREE_BITMAPS PREPEND ${VL_LANGUAGE_OUT}/)
if(NOT TARGET vl_tree_bitmaps)
  add_custom_command(
    OUTPUT ${VL_TREE_BITMAPS}
    COMMAND Python3::Interpreter ${VL_RESOURCE_DIR}/images/make_tree_bitmaps.py ${VL_LANGUAGE_OUT}
    DEPENDS ${VL_RESOURCE_DIR}/images/make_tree_bitmaps.py
    COMMENT "Drawing the category tree's pictures")
  add_custom_target(vl_tree_bitmaps DEPENDS ${VL_TREE_BITMAPS})
endif()

# The photo view's tool-strip icons and the photo editor's page icons, drawn
# the same way.
set(VL_VIEW_ICONS PhotoEdit.ico PhotoDelete.ico PhotoFullEdit.ico PhotoMirror.ico PhotoTurnLeft.ico
  PhotoTurnRight.ico PhotoFullScreen.ico PhotoFlip.ico EditPageTurn.ico EditPageEffects.ico EditPageSignature.ico
  EditPageColour.ico)
list(TRANSFORM VL_VIEW_ICONS PREPEND ${VL_LANGUAGE_OUT}/)
if(NOT TARGET vl_view_icons)
  add_custom_command(
    OUTPUT ${VL_VIEW_ICONS}
    COMMAND Python3::Interpreter ${VL_RESOURCE_DIR}/images/make_view_icons.py ${VL_LANGUAGE_OUT}
    DEPENDS ${VL_RESOURCE_DIR}/images/make_view_icons.py
    COMMENT "Drawing the photo view's icons")
  add_custom_target(vl_view_icons DEPENDS ${VL_VIEW_ICONS})
endif()

# The hand cursor of the picture buttons and clickable items, drawn the same
# way.
set(VL_HAND_CURSOR ${VL_LANGUAGE_OUT}/HandCursor.cur)
if(NOT TARGET vl_hand_cursor)
  add_custom_command(
    OUTPUT ${VL_HAND_CURSOR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VL_LANGUAGE_OUT}
    COMMAND Python3::Interpreter ${VL_RESOURCE_DIR}/images/make_hand_cursor.py ${VL_HAND_CURSOR}
    DEPENDS ${VL_RESOURCE_DIR}/images/make_hand_cursor.py
    COMMENT "Drawing the hand cursor")
  add_custom_target(vl_hand_cursor DEPENDS ${VL_HAND_CURSOR})
endif()

# The program's resources compile once; the program and every test that
# shows its dialogs link that one object.
if(NOT TARGET vl_program_resources)
  add_library(vl_program_resources OBJECT ${VL_RESOURCE_DIR}/Vellumar.rc)
  target_include_directories(vl_program_resources PRIVATE ${VL_RESOURCE_DIR} ${VL_LANGUAGE_OUT})
  add_dependencies(vl_program_resources vl_language_files vl_tree_bitmaps vl_view_icons vl_hand_cursor)
  set_property(SOURCE ${VL_RESOURCE_DIR}/Vellumar.rc APPEND PROPERTY OBJECT_DEPENDS
    ${VL_LANGUAGE_OUT}/Multi_eng.ini ${VL_LANGUAGE_OUT}/Multi_ch.ini ${VL_RESOURCE_DIR}/setting.ini
    ${VL_RESOURCE_DIR}/skin/XPSteel.skin ${VL_RESOURCE_DIR}/Vellumar.ico ${VL_RESOURCE_DIR}/MenuImages.bmp ${VL_RESOURCE_DIR}/resource.h
    ${VL_TREE_BITMAPS} ${VL_VIEW_ICONS} ${VL_HAND_CURSOR})
endif()

function(vl_add_program_resources target)
  set(VL_RESOURCE_DIR ${CMAKE_SOURCE_DIR}/resources)
  set(VL_LANGUAGE_OUT ${CMAKE_BINARY_DIR}/resources)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:vl_program_resources>)
  target_include_directories(${target} PRIVATE ${VL_RESOURCE_DIR} ${VL_LANGUAGE_OUT})
  add_dependencies(${target} vl_program_resources vl_language_files vl_tree_bitmaps vl_view_icons vl_hand_cursor)
endfunction()

# vl_add_saver_resources(target): compiles VLSaver.rc (the screen saver's
# dialogs, icon, registry script and the built-in language files) into target.
function(vl_add_saver_resources target)
  set(VL_RESOURCE_DIR ${CMAKE_SOURCE_DIR}/resources)
  set(VL_LANGUAGE_OUT ${CMAKE_BINARY_DIR}/resources)
  target_sources(${target} PRIVATE ${VL_RESOURCE_DIR}/VLSaver.rc)
  target_include_directories(${target} PRIVATE ${VL_RESOURCE_DIR} ${VL_LANGUAGE_OUT})
  add_dependencies(${target} vl_language_files)
  set_property(SOURCE ${VL_RESOURCE_DIR}/VLSaver.rc APPEND PROPERTY OBJECT_DEPENDS
    ${VL_LANGUAGE_OUT}/Multi_eng.ini ${VL_LANGUAGE_OUT}/Multi_ch.ini ${VL_RESOURCE_DIR}/setting.ini
    ${VL_RESOURCE_DIR}/Vellumar.ico ${VL_RESOURCE_DIR}/VLSaver.rgs ${VL_RESOURCE_DIR}/VLSaverResource.h
    ${VL_RESOURCE_DIR}/resource.h)
endfunction()
