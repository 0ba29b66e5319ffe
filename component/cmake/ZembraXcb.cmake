# Defines the imported target Zembra::xcb, libxcb, through which the component reads the X
# keymap; the build of the component and a static library's package both read this file.
# Sets ZEMBRA_XCB_MISSING to what to do when libxcb is not found.
if(NOT TARGET Zembra::xcb)
  find_path(ZEMBRA_XCB_INCLUDE_DIR xcb/xcb.h)
  find_library(ZEMBRA_XCB_LIBRARY xcb)
  if(ZEMBRA_XCB_INCLUDE_DIR AND ZEMBRA_XCB_LIBRARY)
    add_library(Zembra::xcb UNKNOWN IMPORTED ${ZEMBRA_XCB_TARGET_SCOPE})
    set_target_properties(Zembra::xcb PROPERTIES
      IMPORTED_LOCATION "${ZEMBRA_XCB_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${ZEMBRA_XCB_INCLUDE_DIR}")
  else()
    set(ZEMBRA_XCB_MISSING "zembra needs libxcb and its header xcb/xcb.h: install the Debian "
                           "package libxcb1-dev")
  endif()
endif()
