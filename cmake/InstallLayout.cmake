# Where `cmake --install` puts things, and the same places as seen from the
# folder of the installed programs: the programs find their library, data
# and shipped settings from their own location, so an installation can be
# moved as a whole (the install script puts it under /usr/local or ~/.local).
include(GNUInstallDirs)

# The library and what is started from its folder are private to the product.
set(LUMETRA_INSTALL_PKGLIBDIR ${CMAKE_INSTALL_LIBDIR}/lumetra-pro)
set(LUMETRA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/lumetra-pro)
set(LUMETRA_INSTALL_CONFDIR ${CMAKE_INSTALL_SYSCONFDIR}/lumetra-pro)
set(LUMETRA_INSTALL_NAUTILUSDIR ${LUMETRA_INSTALL_PKGLIBDIR}/nautilus)
set(LUMETRA_INSTALL_THUNARDIR ${LUMETRA_INSTALL_PKGLIBDIR}/thunar)

# lumetra_relative(<var> <from> <to>): the path from one install folder to
# another (each relative to the prefix, or absolute as GNUInstallDirs makes
# /etc for the /usr prefix).
function(lumetra_relative var from to)
  foreach(side from to)
    if(IS_ABSOLUTE "${${side}}")
      set(${side}_full "${${side}}")
    else()
      set(${side}_full "${CMAKE_INSTALL_PREFIX}/${${side}}")
    endif()
  endforeach()
  file(RELATIVE_PATH rel "${from_full}" "${to_full}")
  set(${var} "${rel}" PARENT_SCOPE)
endfunction()

lumetra_relative(LUMETRA_BIN_TO_PKGLIB ${CMAKE_INSTALL_BINDIR} ${LUMETRA_INSTALL_PKGLIBDIR})
lumetra_relative(LUMETRA_BIN_TO_DATA ${CMAKE_INSTALL_BINDIR} ${LUMETRA_INSTALL_DATADIR})
lumetra_relative(LUMETRA_BIN_TO_CONF ${CMAKE_INSTALL_BINDIR} ${LUMETRA_INSTALL_CONFDIR})
lumetra_relative(LUMETRA_BIN_TO_NAUTILUS ${CMAKE_INSTALL_BINDIR} ${LUMETRA_INSTALL_NAUTILUSDIR})
lumetra_relative(LUMETRA_NAUTILUS_TO_BIN ${LUMETRA_INSTALL_NAUTILUSDIR} ${CMAKE_INSTALL_BINDIR})
lumetra_relative(LUMETRA_BIN_TO_THUNAR ${CMAKE_INSTALL_BINDIR} ${LUMETRA_INSTALL_THUNARDIR})
lumetra_relative(LUMETRA_THUNAR_TO_BIN ${LUMETRA_INSTALL_THUNARDIR} ${CMAKE_INSTALL_BINDIR})
lumetra_relative(LUMETRA_BIN_TO_PREFIX ${CMAKE_INSTALL_BINDIR} .)
lumetra_relative(LUMETRA_PKGLIB_TO_BIN ${LUMETRA_INSTALL_PKGLIBDIR} ${CMAKE_INSTALL_BINDIR})
lumetra_relative(LUMETRA_BIN_TO_XDGDATA ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR})
