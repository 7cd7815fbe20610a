# One warning set for every source file of ours, whichever target compiles
# it. JUCE's module sources are compiled into our own targets too (the
# framework library, the plug-in formats), so the flags go on our source
# files rather than on the targets; JUCE's headers are system headers to us
# (cmake/juce), so what they do is not reported against our code either.
option(ZERVB_WARNINGS_AS_ERRORS "Fail the build on a compiler warning in ZE-RVB's own sources" OFF)

# JUCE's module sources are copied into the build tree (cmake/juce) and
# compiled from there.
set(ZERVB_JUCE_MODULES_COPY "${PROJECT_BINARY_DIR}/juce")

set(ZERVB_WARNING_FLAGS -Wall -Wextra -Wshadow -Wconversion)

# Folders whose warnings are shown but do not fail the build (a place for a
# folder being reworked; empty when everything builds clean).
set(ZERVB_WARNINGS_NOT_YET_ERRORS)
set(ZERVB_IR_SOURCE_DIR "${PROJECT_SOURCE_DIR}/engine/ir")

# Puts the warning set on the C and C++ sources of `target` that are ours:
# those in this repository or generated into the build tree, but not the
# build tree's copy of JUCE's modules. With ZERVB_WARNINGS_AS_ERRORS, a
# warning fails the build outside ZERVB_WARNINGS_NOT_YET_ERRORS.
function(zervb_target_warnings target)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        return()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
        return()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)

    set(strict_sources)
    set(lenient_sources)
    foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(c|cc|cpp|cxx)$")
            continue()
        endif()
        if(IS_ABSOLUTE "${source}")
            set(path "${source}")
        elseif(EXISTS "${source_dir}/${source}")
            set(path "${source_dir}/${source}")
        else()
            set(path "${binary_dir}/${source}")
        endif()
        cmake_path(NORMAL_PATH path)
        cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" in_build)
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" in_source)
        cmake_path(IS_PREFIX ZERVB_JUCE_MODULES_COPY "${path}" in_juce)
        if(NOT (in_build OR in_source) OR in_juce)
            continue()
        endif()

        set(strict ${ZERVB_WARNINGS_AS_ERRORS})
        cmake_path(IS_PREFIX ZERVB_IR_SOURCE_DIR "${path}" in_ir)
        foreach(folder IN LISTS ZERVB_WARNINGS_NOT_YET_ERRORS)
            set(folder_path "${PROJECT_SOURCE_DIR}/${folder}")
            cmake_path(IS_PREFIX folder_path "${path}" in_folder)
            if(in_folder AND NOT in_ir)
                set(strict OFF)
            endif()
        endforeach()
        if(strict)
            list(APPEND strict_sources "${path}")
        else()
            list(APPEND lenient_sources "${path}")
        endif()
    endforeach()

    if(strict_sources)
        set_property(SOURCE ${strict_sources} TARGET_DIRECTORY ${target}
                     APPEND PROPERTY COMPILE_OPTIONS ${ZERVB_WARNING_FLAGS} -Werror)
    endif()
    if(lenient_sources)
        set_property(SOURCE ${lenient_sources} TARGET_DIRECTORY ${target}
                     APPEND PROPERTY COMPILE_OPTIONS ${ZERVB_WARNING_FLAGS})
    endif()
endfunction()

# Every target defined under `directory` and its subdirectories.
function(zervb_directory_warnings directory)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        zervb_target_warnings(${target})
    endforeach()
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        zervb_directory_warnings("${subdirectory}")
    endforeach()
endfunction()
