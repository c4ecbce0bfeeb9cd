# SPDX-License-Identifier: GPL-3.0-or-later
# The program's texts in other languages: Qt Linguist's catalogues in translations/, compiled
# (lrelease) into share/larkbell/translations of the build folder, where the programs find
# them as they do when installed. `cmake --build ... --target update_translations` brings the
# catalogues up to date with the texts of the source (lupdate).
find_package(Qt6 6.4 REQUIRED COMPONENTS LinguistTools)
include(GNUInstallDirs)

file(GLOB LARKBELL_TS_FILES ${PROJECT_SOURCE_DIR}/translations/larkbell_*.ts)
set_source_files_properties(${LARKBELL_TS_FILES} PROPERTIES
    OUTPUT_LOCATION ${PROJECT_BINARY_DIR}/share/larkbell/translations)
add_custom_target(larkbell_translations ALL)
qt_add_lrelease(larkbell_translations TS_FILES ${LARKBELL_TS_FILES}
    QM_FILES_OUTPUT_VARIABLE qm_files)
install(FILES ${qm_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/larkbell/translations)

file(GLOB_RECURSE translated_sources ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h)
qt_add_lupdate(larkbell_translations TS_FILES ${LARKBELL_TS_FILES} SOURCES ${translated_sources}
    LUPDATE_OPTIONS -locations none -no-obsolete -source-language en)
