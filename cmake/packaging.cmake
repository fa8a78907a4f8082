# What an installation holds, and the Debian package that carries it (scripts/package runs CPack).
include(GNUInstallDirs)

install(TARGETS mirevo mirevo-bank RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The first start makes the learner's database from this bank (found as ../share/mirevo/sample-bank
# from the executable's folder).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/sample-bank/ DESTINATION ${CMAKE_INSTALL_DATADIR}/mirevo/sample-bank)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/mirevo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/mirevo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/docs/bank-format.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mirevo)

# Debian keeps manual pages compressed; -n leaves the time out so the file is the same on every build.
set(mirevo_man ${CMAKE_CURRENT_BINARY_DIR}/mirevo-bank.1.gz)
add_custom_command(OUTPUT ${mirevo_man}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/mirevo-bank.1 > ${mirevo_man}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/mirevo-bank.1
  VERBATIM)
add_custom_target(mirevo_manpages ALL DEPENDS ${mirevo_man})
install(FILES ${mirevo_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirevo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Mirevo)
set(CPACK_PACKAGE_CONTACT "Mirevo <mirevo@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Study application for past exam multiple-choice questions (Japanese)")
set(CPACK_PACKAGE_DESCRIPTION
    "Mirevo picks sets of past-exam multiple-choice questions by many criteria, times each answer,\n\
marks questions for review and shows correct rates in coloured grids and charts. The whole\n\
interface is Japanese. The learner's data lives in ~/.local/share/Mirevo/qbpm.db.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # mirevo_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://mirevo.example.com/")
# The libraries come from dpkg-shlibdeps; these are loaded at run time, so it cannot see them: the SQLite
# driver, the screen plugins, the Japanese font and Qt's Japanese texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, fonts-noto-cjk, qt6-translations-l10n")
include(CPack)
