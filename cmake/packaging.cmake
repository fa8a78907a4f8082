# What an installation holds, and the Debian package that carries it (scripts/package runs CPack).
include(GNUInstallDirs)

install(TARGETS mirevo mirevo-bank RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The first start makes the learner's database from this bank (found as ../share/mirevo/sample-bank
# from the executable's folder).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/sample-bank/ DESTINATION ${CMAKE_INSTALL_DATADIR}/mirevo/sample-bank)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/mirevo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/mirevo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/docs/bank-format.md ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mirevo)

# Debian keeps manual pages and changelogs compressed at the highest level; -n leaves the time out so
# each file is the same on every build.
set(mirevo_gzipped)
function(mirevo_gzip source name)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/${source} > ${output}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${source}
    VERBATIM)
  set(mirevo_gzipped ${mirevo_gzipped} ${output} PARENT_SCOPE)
endfunction()
mirevo_gzip(mirevo.1 mirevo.1)
mirevo_gzip(mirevo-bank.1 mirevo-bank.1)
mirevo_gzip(changelog changelog)
add_custom_target(mirevo_packaging_files ALL DEPENDS ${mirevo_gzipped})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/mirevo.1.gz ${CMAKE_CURRENT_BINARY_DIR}/packaging/mirevo-bank.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The package's own changelog (Debian's format) and its machine-readable copyright file.
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mirevo)
# The changelog's newest entry names the version being packaged.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog mirevo_changelog_top LIMIT_COUNT 1)
if(NOT mirevo_changelog_top MATCHES "^mirevo \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${mirevo_changelog_top}\": "
                      "add an entry for version ${PROJECT_VERSION} at its top")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirevo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Mirevo)
set(CPACK_PACKAGE_CONTACT "Mirevo <mirevo@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Study application for past exam multiple-choice questions (Japanese)")
# Lines of the long description stay within Debian's 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Mirevo picks sets of past-exam multiple-choice questions by many criteria,\n\
times each answer, marks questions for review and shows correct rates in\n\
coloured grids and charts. The whole interface is Japanese. The learner's data\n\
lives in ~/.local/share/Mirevo/qbpm.db.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # mirevo_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://mirevo.example.com/")
# The libraries come from dpkg-shlibdeps; these are loaded at run time, so it cannot see them: the SQLite
# driver, the screen plugins, the Japanese font and Qt's Japanese texts. Poppler's Qt 6 binding, which
# mirevo-pdfread reads past papers with, is named too, so the package states what the import needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libsqlite3-0, qt6-qpa-plugins, fonts-noto-cjk, qt6-translations-l10n, libpoppler-qt6-3")
include(CPack)
