# zervb_usage_pages(SOURCE usage.txt NAME program [HEADER Name.h FOR target] [COMPLETION])
#
# Writes the program's man page (installed gzipped to share/man/man1) and, on
# request, its --help header for `target` and its bash completion, all from
# the one usage file, with tools/usagegen at build time.
include(GNUInstallDirs)

function(zervb_usage_pages)
    cmake_parse_arguments(arg "COMPLETION" "SOURCE;NAME;HEADER;FOR" "" ${ARGN})

    set(dir "${CMAKE_CURRENT_BINARY_DIR}/usage")
    set(man "${dir}/${arg_NAME}.1")
    set(outputs "${man}" "${man}.gz")
    set(pages --man "${man}")

    if(arg_HEADER)
        list(APPEND outputs "${dir}/${arg_HEADER}")
        list(APPEND pages --header "${dir}/${arg_HEADER}")
    endif()
    if(arg_COMPLETION)
        set(completion "${dir}/${arg_NAME}.bash-completion")
        list(APPEND outputs "${completion}")
        list(APPEND pages --completion "${completion}")
    endif()

    # gzip -n leaves out the name and time, so the page is the same every build.
    add_custom_command(
        OUTPUT ${outputs}
        COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
        COMMAND zervb_usagegen "${arg_SOURCE}" ${pages}
                --version "${PROJECT_VERSION}" --date "${ZERVB_RELEASE_DATE}"
        COMMAND gzip -9nkf "${man}"
        DEPENDS zervb_usagegen "${arg_SOURCE}"
        COMMENT "Writing the usage pages of ${arg_NAME}"
        VERBATIM)
    add_custom_target(${arg_NAME}_usage_pages ALL DEPENDS ${outputs})

    if(arg_HEADER)
        target_sources(${arg_FOR} PRIVATE "${dir}/${arg_HEADER}")
        target_include_directories(${arg_FOR} PUBLIC "${dir}")
    endif()

    install(FILES "${man}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    if(arg_COMPLETION)
        install(FILES "${completion}" DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
                RENAME "${arg_NAME}")
    endif()

    set(ZERVB_MAN_PAGE_${arg_NAME} "${man}" CACHE INTERNAL "The generated man page of ${arg_NAME}")
endfunction()
