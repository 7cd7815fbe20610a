# Like juce_add_binary_data, for files made during the build: JUCE's own
# function insists that its inputs exist at configure time and regenerates
# only when the file list changes. The tables are JUCE's (juceaide writes
# them), so getNamedResource, namedResourceList and originalFilenames are
# the usual ones.
# JUCE's imported juceaide target lives in the folder that found JUCE, so
# the tool is looked up here by its path.
find_program(ZERVB_JUCEAIDE juceaide
    HINTS "${JUCE_DIR}/../../juce" /usr/lib/x86_64-linux-gnu/juce /usr/lib/juce
    REQUIRED)

function(zervb_add_binary_data target)
    cmake_parse_arguments(ARG "" "NAMESPACE;HEADER_NAME" "SOURCES" ${ARGN})

    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}/JuceLibraryCode")
    file(MAKE_DIRECTORY "${folder}")

    set(outputs "${folder}/${ARG_HEADER_NAME}")
    set(index 0)
    set(file_list "")
    foreach(source IN LISTS ARG_SOURCES)
        math(EXPR index "${index} + 1")
        list(APPEND outputs "${folder}/BinaryData${index}.cpp")
        string(APPEND file_list "${source}\n")
    endforeach()

    set(input_list "${folder}/input_file_list")
    file(WRITE "${input_list}.new" "${file_list}")
    configure_file("${input_list}.new" "${input_list}" COPYONLY)

    add_custom_command(
        OUTPUT ${outputs}
        COMMAND "${ZERVB_JUCEAIDE}" binarydata "${ARG_NAMESPACE}" "${ARG_HEADER_NAME}" "${folder}" "${input_list}"
        DEPENDS "${input_list}" ${ARG_SOURCES}
        COMMENT "Embedding ${ARG_NAMESPACE}"
        VERBATIM)

    add_library(${target} STATIC ${outputs})
    target_include_directories(${target} INTERFACE "${folder}")
    target_compile_features(${target} PRIVATE cxx_std_17)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
endfunction()
