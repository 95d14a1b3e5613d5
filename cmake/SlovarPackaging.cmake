# CPack settings: `cpack -G DEB` in the build directory makes slovar_<version>_<arch>.deb.
# Included from the top-level CMakeLists.txt after every add_subdirectory, so that all install
# rules are known; a project that pulls Slovar in as a subproject gets no CPack of ours.
if(NOT PROJECT_IS_TOP_LEVEL)
    return()
endif()

set(SLOVAR_PACKAGE_MAINTAINER "Slovar developers <slovar@example.org>"
    CACHE STRING "Maintainer named in the packages (\"Name <email>\")")

set(CPACK_PACKAGE_NAME "slovar")
set(CPACK_PACKAGE_VENDOR "Slovar developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${SLOVAR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "counts the dictionary words made from a word's letters")
# Lines kept short for the Debian control file.
set(CPACK_PACKAGE_DESCRIPTION [[
Slovar keeps a Russian word list, typed word by word or loaded from a
text file, and tells how many of its words can be made from the letters
of a given word: any of its letters, each used at most once, in any
order, case ignored. Those words are shown in red.]])
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Slovar")
set(CPACK_STRIP_FILES ON)

if(NOT CPACK_GENERATOR)
    if(WIN32)
        set(CPACK_GENERATOR "ZIP")
    else()
        set(CPACK_GENERATOR "DEB")
    endif()
endif()

# Debian package
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SLOVAR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Depends is worked out from the binary's shared libraries by dpkg-shlibdeps (dpkg-dev), and
# joined to the font the fixed layout is drawn for: a sans of Tahoma's width.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# Qt's own Russian strings (standard buttons and dialogs).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The ready-made dictionaries are most of the package: xz makes it 2.5 MB instead of gzip's 3.8.
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")

include(CPack)
