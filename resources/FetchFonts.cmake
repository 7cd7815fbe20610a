# Source Sans Pro (SIL Open Font License 1.1, see tools/artgen/FONTS.md),
# taken from the npm package "source-sans-pro" at configure time and pinned
# by checksum. The artwork is printed with it and the about page's version
# label uses its Regular face.
#
# Offline builds: set ZERVB_FONT_DIR to a folder holding
# SourceSansPro-Regular.otf, -Semibold.otf, -Bold.otf and -Black.otf.

set(ZERVB_FONT_PACKAGE "source-sans-pro@3.6.0")
set(ZERVB_FONT_PACKAGE_SHA256 "973d2f284b249f194885e58a56dd1e780ea0d8d1a6387a4d6e54175005e0d6c2")
set(ZERVB_FONT_FACES Regular Semibold Bold Black)

set(ZERVB_FONT_DIR "${CMAKE_BINARY_DIR}/fonts" CACHE PATH "Folder with the Source Sans Pro OTF files")

function(zervb_fonts_present result)
    foreach(face IN LISTS ZERVB_FONT_FACES)
        if(NOT EXISTS "${ZERVB_FONT_DIR}/SourceSansPro-${face}.otf")
            set(${result} FALSE PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${result} TRUE PARENT_SCOPE)
endfunction()

zervb_fonts_present(have_fonts)
if(NOT have_fonts)
    find_program(ZERVB_NPM npm)
    if(NOT ZERVB_NPM)
        message(FATAL_ERROR "The Source Sans Pro fonts are needed: install npm, or set ZERVB_FONT_DIR (see resources/FetchFonts.cmake)")
    endif()

    set(download "${CMAKE_BINARY_DIR}/fonts-download")
    file(REMOVE_RECURSE "${download}")
    file(MAKE_DIRECTORY "${download}")
    message(STATUS "Fetching ${ZERVB_FONT_PACKAGE} from the npm registry")
    execute_process(
        COMMAND "${ZERVB_NPM}" pack "${ZERVB_FONT_PACKAGE}" --silent
        WORKING_DIRECTORY "${download}"
        RESULT_VARIABLE npm_result
        OUTPUT_QUIET ERROR_VARIABLE npm_errors)
    file(GLOB tarball "${download}/source-sans-pro-*.tgz")
    if(NOT npm_result EQUAL 0 OR NOT tarball)
        message(FATAL_ERROR "Could not fetch ${ZERVB_FONT_PACKAGE} with npm: ${npm_errors}\nSet ZERVB_FONT_DIR to a folder with the fonts instead.")
    endif()

    file(SHA256 "${tarball}" tarball_hash)
    if(NOT tarball_hash STREQUAL ZERVB_FONT_PACKAGE_SHA256)
        message(FATAL_ERROR "${tarball} does not have the expected checksum")
    endif()

    file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${download}" PATTERNS "package/OTF/SourceSansPro-*.otf")
    file(MAKE_DIRECTORY "${ZERVB_FONT_DIR}")
    foreach(face IN LISTS ZERVB_FONT_FACES)
        file(COPY "${download}/package/OTF/SourceSansPro-${face}.otf" DESTINATION "${ZERVB_FONT_DIR}")
    endforeach()
    file(REMOVE_RECURSE "${download}")

    zervb_fonts_present(have_fonts)
    if(NOT have_fonts)
        message(FATAL_ERROR "${ZERVB_FONT_PACKAGE} did not contain the expected OTF files")
    endif()
endif()
