# Run by `cmake --install`: writes zembra.pc for the prefix being installed to. The
# install(CODE) before it sets the template, the library's file name, version and flags,
# and its folders.
foreach(folder IN ITEMS zembra_pc_libdir zembra_pc_includedir)
  if(IS_ABSOLUTE "${${folder}}")
    set(${folder}_line "${${folder}}")
  else()
    set(${folder}_line "\${prefix}/${${folder}}")
  endif()
endforeach()
set(ZEMBRA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(ZEMBRA_PC_LIBDIR "${zembra_pc_libdir_line}")
set(ZEMBRA_PC_INCLUDEDIR "${zembra_pc_includedir_line}")

if(IS_ABSOLUTE "${zembra_pc_libdir}")
  set(zembra_pc_file "$ENV{DESTDIR}${zembra_pc_libdir}/pkgconfig/zembra.pc")
else()
  set(zembra_pc_file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${zembra_pc_libdir}/pkgconfig/zembra.pc")
endif()
message(STATUS "Installing: ${zembra_pc_file}")
configure_file("${ZEMBRA_PC_TEMPLATE}" "${zembra_pc_file}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${zembra_pc_file}")
