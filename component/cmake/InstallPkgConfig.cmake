# Run by `cmake --install`: writes zembra.pc for the prefix being installed to. The
# install(CODE) before it sets the template, the library's file name, version and flags,
# its folders, and the build folder it is written in first.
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
  set(zembra_pc_dir "${zembra_pc_libdir}/pkgconfig")
else()
  set(zembra_pc_dir "${CMAKE_INSTALL_PREFIX}/${zembra_pc_libdir}/pkgconfig")
endif()
# Written in the build folder, then installed as install(FILES) installs: mode 0644 and
# the default folder modes whatever the template's mode and the umask (configure_file
# alone copies the template's), DESTDIR honoured and the file listed in the manifest.
configure_file("${ZEMBRA_PC_TEMPLATE}" "${ZEMBRA_PC_STAGING}/zembra.pc" @ONLY)
file(INSTALL "${ZEMBRA_PC_STAGING}/zembra.pc" DESTINATION "${zembra_pc_dir}")
