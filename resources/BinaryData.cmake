# Like juce_add_binary_data, for files made during the build: JUCE's own
# function insists that its inputs exist at configure time, regenerates only
# when the file list changes and embeds a copy per name. tools/bindata writes
# the same interface (a pointer and size per name, namedResourceList,
# originalFilenames, getNamedResource) with each distinct content once.
#
#   zervb_add_binary_data(<target> NAMESPACE <name> SOURCES <file>...)
# gives the header <name>.h to whatever links <target>.
function(zervb_add_binary_data target)
    cmake_parse_arguments(ARG "" "NAMESPACE" "SOURCES" ${ARGN})

    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    set(assembly "${folder}/${ARG_NAMESPACE}.S")
    set(outputs "${folder}/${ARG_NAMESPACE}.h" "${folder}/${ARG_NAMESPACE}.cpp" "${assembly}")

    add_custom_command(
        OUTPUT ${outputs}
        COMMAND zervb_bindata "${ARG_NAMESPACE}" "${folder}" ${ARG_SOURCES}
        DEPENDS zervb_bindata ${ARG_SOURCES}
        COMMENT "Embedding ${ARG_NAMESPACE}"
        VERBATIM)

    add_library(${target} STATIC ${outputs})
    # The assembler file names its inputs only in .incbin lines, which the
    # build does not scan.
    set_source_files_properties("${assembly}" PROPERTIES OBJECT_DEPENDS "${ARG_SOURCES}")
    target_include_directories(${target} INTERFACE "${folder}")
    target_compile_features(${target} PRIVATE cxx_std_17)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
endfunction()
