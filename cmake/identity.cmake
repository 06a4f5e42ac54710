# Who the application is, written once: the program, the desktop entry, the
# AppStream data, the manual page and the Debian package are all made from
# these values and from the project's version.
set(KESTRO_PRODUCT_NAME "Kestro")
set(KESTRO_EXECUTABLE "kestro")
set(KESTRO_DESCRIPTION "A personal markdown note editor for the LLM era")
# The reverse-domain name the desktop knows the application by: the name
# of its desktop entry, icons and AppStream data, and the window's
# application id and X11 class.
set(KESTRO_APP_ID "dev.kestro.Kestro")
set(KESTRO_AUTHORS "The Kestro developers")
set(KESTRO_MAINTAINER "The Kestro developers <developers@kestro.dev>")
set(KESTRO_HOMEPAGE "https://kestro.dev")
# No licence has been granted for Kestro's own code yet.
set(KESTRO_LICENSE "LicenseRef-proprietary")

# The interface's release notes name the release; they must agree with the
# project's version.
file(READ ${CMAKE_SOURCE_DIR}/ui/release-notes.json KESTRO_RELEASE_NOTES)
string(JSON KESTRO_RELEASE_VERSION GET "${KESTRO_RELEASE_NOTES}" version)
if(NOT KESTRO_RELEASE_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "ui/release-notes.json is for ${KESTRO_RELEASE_VERSION}, the project is ${PROJECT_VERSION}")
endif()

configure_file(${CMAKE_SOURCE_DIR}/src/base/identity.hpp.in
  ${CMAKE_BINARY_DIR}/generated/base/identity.hpp @ONLY)
