# Debian 12 serves JUCE 7.0.5 only. Fixes JUCE made after that release are
# carried as patches of ours (cmake/juce/patches) and applied to the build
# tree's own copy of the module sources; the system's files are never
# touched. JUCE's CMake support is then loaded from Debian's own package
# configuration with only its module folder pointing at that copy, so the
# static framework library, the plug-in format wrappers and JUCE's LV2 helper
# all compile the same patched sources.

find_program(ZERVB_PATCH patch REQUIRED)

# Debian's package configuration, found where find_package(JUCE) would look,
# but read rather than run: running it adds every module from the system.
find_file(ZERVB_SYSTEM_JUCE_CONFIG JUCEConfig.cmake
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake /usr/lib/cmake /usr/share/cmake
    PATH_SUFFIXES JUCE-7.0.5
    NO_DEFAULT_PATH REQUIRED)

# Replaces `from` in the variable named `text_var`, which must hold exactly
# `expected` occurrences of it, so a changed configuration is noticed.
function(_zervb_replace_counted text_var from to expected)
    string(LENGTH "${${text_var}}" before)
    string(REPLACE "${from}" "" without "${${text_var}}")
    string(LENGTH "${without}" after)
    string(LENGTH "${from}" length)
    math(EXPR count "(${before} - ${after}) / ${length}")
    if(NOT count EQUAL expected)
        message(FATAL_ERROR "${ZERVB_SYSTEM_JUCE_CONFIG}: expected ${expected} of '${from}', found ${count}")
    endif()
    string(REPLACE "${from}" "${to}" replaced "${${text_var}}")
    set(${text_var} "${replaced}" PARENT_SCOPE)
endfunction()

# Copies JUCE's modules into the build tree, applies every patch and writes
# the configuration that uses the copy; its path goes to `out_config`, to be
# included at directory scope as find_package would.
function(zervb_patch_juce_modules out_config)
    set(patches_dir "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/patches")
    file(GLOB patches LIST_DIRECTORIES false "${patches_dir}/*.patch")
    list(SORT patches)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patches_dir}" ${patches})

    file(READ "${ZERVB_SYSTEM_JUCE_CONFIG}" config)
    if(NOT config MATCHES "set\\(JUCE_MODULES_DIR \"([^\"]+)\"")
        message(FATAL_ERROR "${ZERVB_SYSTEM_JUCE_CONFIG} names no JUCE_MODULES_DIR")
    endif()
    set(system_modules "${CMAKE_MATCH_1}")
    set(work "${CMAKE_BINARY_DIR}/juce")
    set(modules "${work}/modules")
    set(staging "${work}/patching")

    # The files each patch changes, from its "+++ b/PATH" lines.
    set(patched_files)
    foreach(patch IN LISTS patches)
        file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ b/")
        list(TRANSFORM targets REPLACE "^\\+\\+\\+ b/([^\t ]+).*$" "\\1")
        if(NOT targets)
            message(FATAL_ERROR "${patch} changes no file")
        endif()
        list(APPEND patched_files ${targets})
    endforeach()
    list(REMOVE_DUPLICATES patched_files)

    # The unpatched files are copied with their timestamps kept, so a
    # reconfigure recompiles nothing; the patched ones are made afresh from
    # the system's originals and replace the copy only when they differ.
    set(exclude)
    foreach(file IN LISTS patched_files)
        string(REGEX REPLACE "([][.+*?^$()|\\\\])" "\\\\\\1" escaped "${file}")
        list(APPEND exclude REGEX "/${escaped}$" EXCLUDE)
    endforeach()
    file(COPY "${system_modules}/" DESTINATION "${modules}" ${exclude})

    # A file patched before but no longer has just been copied back with the
    # system's old timestamp, which the build would not see as a change.
    set(manifest "${work}/patched-files.txt")
    if(EXISTS "${manifest}")
        file(STRINGS "${manifest}" unpatched)
        if(patched_files)
            list(REMOVE_ITEM unpatched ${patched_files})
        endif()
        foreach(file IN LISTS unpatched)
            file(TOUCH "${modules}/${file}")
        endforeach()
    endif()
    string(REPLACE ";" "\n" listed "${patched_files}")
    file(WRITE "${manifest}" "${listed}\n")

    file(REMOVE_RECURSE "${staging}")
    foreach(file IN LISTS patched_files)
        configure_file("${system_modules}/${file}" "${staging}/${file}" COPYONLY)
    endforeach()

    # Without fuzz, forward only and on pristine files: each patch applies
    # where its context says and exactly once, or the configure stops.
    foreach(patch IN LISTS patches)
        execute_process(
            COMMAND "${ZERVB_PATCH}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch
                    --reject-file=- -d "${staging}" -i "${patch}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${patch} does not apply to ${system_modules}:\n${output}")
        endif()
        message(STATUS "JUCE module patch applied: ${patch}")
    endforeach()

    foreach(file IN LISTS patched_files)
        file(COPY_FILE "${staging}/${file}" "${modules}/${file}" ONLY_IF_DIFFERENT)
    endforeach()

    # Debian's configuration as it is, but for where the modules live and for
    # its own folder, which the written copy is not in.
    get_filename_component(config_dir "${ZERVB_SYSTEM_JUCE_CONFIG}" DIRECTORY)
    _zervb_replace_counted(config "\${CMAKE_CURRENT_LIST_DIR}" "${config_dir}" 3)
    _zervb_replace_counted(config "\"${system_modules}" "\"${modules}" 2)
    file(WRITE "${work}/JUCEConfig.cmake.new" "${config}")
    file(COPY_FILE "${work}/JUCEConfig.cmake.new" "${work}/JUCEConfig.cmake" ONLY_IF_DIFFERENT)
    set(${out_config} "${work}/JUCEConfig.cmake" PARENT_SCOPE)
endfunction()
