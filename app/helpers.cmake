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
