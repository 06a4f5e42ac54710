# Installing on a Linux desktop: the desktop entry, the hicolor icons, the
# AppStream data, the manual page and the package's copyright and changelog,
# all made from the project's identity (cmake/identity.cmake) and the
# interface's release notes; `make package` turns the installed tree into a
# Debian package with CPack.
include(${CMAKE_SOURCE_DIR}/cmake/release_text.cmake)

# The package is made from a finished build (`make package` builds first):
# CPack then installs it without checking every target of the tree again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The tools come with the test tools (scripts/deps/tools/packaging.txt):
# `make run` builds the program without them.
find_program(KESTRO_SCDOC scdoc)
find_program(KESTRO_CONVERT convert)
find_program(KESTRO_GZIP gzip)
if(NOT KESTRO_SCDOC OR NOT KESTRO_CONVERT OR NOT KESTRO_GZIP)
  message(STATUS "scdoc, ImageMagick or gzip missing: no desktop entry, icons or manual page "
    "(scripts/install-deps.sh installs them)")
  return()
endif()

set(KESTRO_SHARE ${CMAKE_BINARY_DIR}/share)
set(KESTRO_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/ui/release-notes.json ${CMAKE_SOURCE_DIR}/third_party/mermaid/LICENSE
  ${CMAKE_SOURCE_DIR}/ui/fonts/OFL.txt)

# The release of the release notes, in each file's own form.
string(JSON release_date GET "${KESTRO_RELEASE_NOTES}" date)
kestro_release_day("${release_date}" release)
kestro_iso_date(release KESTRO_RELEASE_ISO_DATE)
kestro_rfc2822_date(release release_rfc2822)
math(EXPR KESTRO_RELEASE_EPOCH "${release_DAYS} * 86400")
string(JSON note_count LENGTH "${KESTRO_RELEASE_NOTES}" notes)
set(metainfo_items "")
set(changelog_items "")
math(EXPR last_note "${note_count} - 1")
foreach(index RANGE ${last_note})
  string(JSON note GET "${KESTRO_RELEASE_NOTES}" notes ${index})
  kestro_xml_text("${note}" xml_note)
  string(APPEND metainfo_items "            <li>${xml_note}</li>\n")
  kestro_wrap_text("${note}" 72 "  * " "    " wrapped)
  string(APPEND changelog_items "${wrapped}\n")
endforeach()
set(KESTRO_METAINFO_RELEASE
"    <release version=\"${PROJECT_VERSION}\" date=\"${KESTRO_RELEASE_ISO_DATE}\">
      <description>
        <ul>
${metainfo_items}        </ul>
      </description>
    </release>")

configure_file(${KESTRO_PACKAGING}/kestro.desktop.in
  ${KESTRO_SHARE}/applications/${KESTRO_APP_ID}.desktop @ONLY)
configure_file(${KESTRO_PACKAGING}/kestro.metainfo.xml.in
  ${KESTRO_SHARE}/metainfo/${KESTRO_APP_ID}.metainfo.xml @ONLY)

# The package's documents: the copyright file with the licences of what the
# program embeds, and the changelog of this release.
kestro_copyright_license(${CMAKE_SOURCE_DIR}/ui/fonts/OFL.txt KESTRO_OFL_TEXT)
kestro_copyright_license(${CMAKE_SOURCE_DIR}/third_party/mermaid/LICENSE KESTRO_MERMAID_TEXT)
kestro_copyright_license(${CMAKE_SOURCE_DIR}/third_party/expo-google-fonts/LICENSE KESTRO_EXPO_TEXT)
configure_file(${KESTRO_PACKAGING}/copyright.in ${KESTRO_SHARE}/doc/kestro/copyright @ONLY)
file(WRITE ${CMAKE_BINARY_DIR}/packaging/changelog
"${KESTRO_EXECUTABLE} (${PROJECT_VERSION}) stable; urgency=medium

${changelog_items}
 -- ${KESTRO_MAINTAINER}  ${release_rfc2822}
")

set(generated_files)
function(kestro_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "mkdir -p \"$(dirname \"$1\")\"" sh ${output}
    COMMAND sh -c "\"$1\" -9nc \"$2\" > \"$3\"" sh ${KESTRO_GZIP} ${source} ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
kestro_gzip(${CMAKE_BINARY_DIR}/packaging/changelog ${KESTRO_SHARE}/doc/kestro/changelog.gz)
list(APPEND generated_files ${KESTRO_SHARE}/doc/kestro/changelog.gz)

# The manual page, dated by the release so that every build makes the same
# bytes.
configure_file(${KESTRO_PACKAGING}/kestro.1.scd ${CMAKE_BINARY_DIR}/packaging/kestro.1.scd @ONLY)
set(man_page ${CMAKE_BINARY_DIR}/packaging/kestro.1)
add_custom_command(OUTPUT ${man_page}
  COMMAND sh -c "SOURCE_DATE_EPOCH=$1 \"$2\" < \"$3\" > \"$4\"" sh ${KESTRO_RELEASE_EPOCH}
    ${KESTRO_SCDOC} ${CMAKE_BINARY_DIR}/packaging/kestro.1.scd ${man_page}
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/kestro.1.scd VERBATIM)
kestro_gzip(${man_page} ${KESTRO_SHARE}/man/man1/kestro.1.gz)
list(APPEND generated_files ${man_page} ${KESTRO_SHARE}/man/man1/kestro.1.gz)

# The icons, scaled from the logo.
set(KESTRO_ICON_SIZES 32 128 256 512)
foreach(size IN LISTS KESTRO_ICON_SIZES)
  set(dir ${KESTRO_SHARE}/icons/hicolor/${size}x${size}/apps)
  add_custom_command(OUTPUT ${dir}/${KESTRO_APP_ID}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${KESTRO_CONVERT} ${CMAKE_SOURCE_DIR}/ui/logo.png -resize ${size}x${size} -strip
      -define png:exclude-chunks=date,time PNG32:${dir}/${KESTRO_APP_ID}.png
    DEPENDS ${CMAKE_SOURCE_DIR}/ui/logo.png VERBATIM)
  list(APPEND generated_files ${dir}/${KESTRO_APP_ID}.png)
  install(FILES ${dir}/${KESTRO_APP_ID}.png DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(kestro_desktop_files ALL DEPENDS ${generated_files})

install(FILES ${KESTRO_SHARE}/applications/${KESTRO_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${KESTRO_SHARE}/metainfo/${KESTRO_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${KESTRO_SHARE}/man/man1/kestro.1.gz DESTINATION share/man/man1)
install(FILES ${KESTRO_SHARE}/doc/kestro/copyright ${KESTRO_SHARE}/doc/kestro/changelog.gz
  DESTINATION share/doc/kestro)

# The Debian package: its dependencies are computed by dpkg-shlibdeps from
# the libraries the program and its modules link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KESTRO_EXECUTABLE})
set(CPACK_PACKAGE_VENDOR ${KESTRO_AUTHORS})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KESTRO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${KESTRO_DESCRIPTION})
set(CPACK_PACKAGE_DESCRIPTION
"Kestro keeps notes as plain markdown files with YAML front matter in an
ordinary folder, grouped into workspaces and category folders. Notes link to
each other with wikilinks, render with highlighted code, diagrams and charts,
and are found by a search over every workspace; renaming a note rewrites the
links to it, and every overwrite keeps a backup of the earlier version.
.
The one program is a desktop application, a command-line tool, an MCP server
for AI assistants and a web server that serves the interface to a browser.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KESTRO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KESTRO_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The modules resolve the core's symbols against the program.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib/kestro)
include(CPack)
