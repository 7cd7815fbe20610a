# cmake -DSOURCE=copyright.in -DFONTS=FONTS.md -DOUTPUT=copyright -P copyright.cmake
#
# The package's copyright file: the stanzas of copyright.in, closed by the
# font licence's text as it stands in FONTS.md (kept in one place).
file(READ "${SOURCE}" copyright)
file(STRINGS "${FONTS}" lines)

set(licence "")
set(inside FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "^SIL OPEN FONT LICENSE Version 1.1")
        set(inside TRUE)
    endif()
    if(inside)
        if(line STREQUAL "")
            string(APPEND licence " .\n")
        else()
            string(APPEND licence " ${line}\n")
        endif()
    endif()
endforeach()

if(licence STREQUAL "")
    message(FATAL_ERROR "${FONTS} holds no SIL Open Font License text")
endif()

file(WRITE "${OUTPUT}.tmp" "${copyright}${licence}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
