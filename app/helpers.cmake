# Picture, text and diagnostic helpers of the program (included from
# app/CMakeLists.txt). Portable except the debug log, which writes to a
# fixed Windows path.
if(NOT DEFINED VL_APP_DIR)
  set(VL_APP_DIR ${CMAKE_CURRENT_LIST_DIR})
endif()
vl_portable_library(vl_app_helpers
  SOURCES ${VL_APP_DIR}/PictureHelpers.cpp ${VL_APP_DIR}/TextHelpers.cpp
  WINDOWS_SOURCES ${VL_APP_DIR}/DebugLogWin.cpp
  LIBS vl_image vl_framework_core)

# The helpers that stand on COM, MSXML and the framework's windows.
if(VL_WINDOWS AND NOT VL_PORTABLE_ONLY)
  add_library(vl_app_helpers_win STATIC
    ${VL_APP_DIR}/DateHelpersWin.cpp ${VL_APP_DIR}/XmlHelpersWin.cpp ${VL_APP_DIR}/TextHelpersWin.cpp)
  target_include_directories(vl_app_helpers_win PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(vl_app_helpers_win PUBLIC vl_app_helpers vl_framework)
endif()
