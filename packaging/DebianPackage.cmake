# `cpack -G DEB` in a build tree gives ze-rvb_<version>_amd64.deb. Its
# dependencies come from the binaries' shared libraries (dpkg-shlibdeps).
if(IS_ABSOLUTE "${ZERVB_VST3_INSTALL_DIR}" OR IS_ABSOLUTE "${ZERVB_LV2_INSTALL_DIR}")
    message(STATUS "The plug-ins install to absolute folders here: this tree is not for packaging")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ze-rvb)
set(CPACK_PACKAGE_VENDOR Vennfield)
set(CPACK_PACKAGE_CONTACT "Vennfield <ze-rvb@vennfield.org>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spring reverb plug-in (VST3, LV2), standalone program and renderer")
# CPack puts the summary first; this is the extended description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "ZE-RVB models six spring tanks in seven sizes by convolution, with input and
output levels, a bass cut, a pre-delay, a three-band tone control, a decay
control, wet/dry mix, dry mute, a power switch and two VU meters.
.
This package holds the VST3 and LV2 plug-ins, the standalone program ZE-RVB
for the audio input of the computer (ALSA or JACK), and zervb-render, which
runs sound files through the reverb, several at once, and writes the
springs' impulse responses.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vennfield.org")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# xz, as dpkg-deb itself compresses: the spring bank hardly compresses at
# all, and xz takes 3 MB more off the programs than gzip (a minute longer).
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(CPack)
