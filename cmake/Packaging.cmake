# SPDX-License-Identifier: GPL-3.0-or-later
# What an installed program has besides its binaries: the manual page (built from its scdoc
# source), the shell completions, the AppStream metainfo, the icons in the sizes of the
# hicolor theme, and `make uninstall`.
include(GNUInstallDirs)

find_program(SCDOC scdoc REQUIRED)
set(LARKBELL_MAN_PAGE ${PROJECT_BINARY_DIR}/man/larkbell.1)
add_custom_command(
    OUTPUT ${LARKBELL_MAN_PAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND sh -c "\"$0\" < \"$1\" > \"$2\"" ${SCDOC} ${PROJECT_SOURCE_DIR}/docs/man/larkbell.1.scd
            ${LARKBELL_MAN_PAGE}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/larkbell.1.scd
    COMMENT "Writing the manual page larkbell(1)"
    VERBATIM)
add_custom_target(larkbell_man_page ALL DEPENDS ${LARKBELL_MAN_PAGE})
install(FILES ${LARKBELL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(completions ${PROJECT_SOURCE_DIR}/data/completions)
install(FILES ${completions}/larkbell.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME larkbell)
# Debian's zsh looks in vendor-completions for packaged programs, in site-functions elsewhere.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(zsh_completions ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
else()
    set(zsh_completions ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
endif()
install(FILES ${completions}/_larkbell DESTINATION ${zsh_completions})
install(FILES ${completions}/larkbell.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

install(FILES ${PROJECT_SOURCE_DIR}/data/org.rorivivaviz.Larkbell.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/src/res/icons/hicolor/${size}x${size}/larkbell.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# `make uninstall` removes what the last `make install` of this build folder put in place,
# as its manifest lists it, and the folders that this leaves empty.
add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
            -DPREFIX=${CMAKE_INSTALL_PREFIX}
            -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
    COMMENT "Removing the installed files"
    VERBATIM)
