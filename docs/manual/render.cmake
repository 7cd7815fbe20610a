# cmake -DCMARK=<cmark-gfm or empty> -DSOURCE=manual.md -DSTYLE=manual.css -DOUTPUT=page.html -P render.cmake
#
# One self-contained HTML page: the converted Markdown inside a small
# template with the style sheet inlined, so the page opens from any folder.
file(READ "${STYLE}" style)

if(CMARK)
    execute_process(
        COMMAND "${CMARK}" --extension table --extension autolink --to html "${SOURCE}"
        OUTPUT_VARIABLE body
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cmark-gfm failed on ${SOURCE}")
    endif()
else()
    file(READ "${SOURCE}" text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(body "<pre>${text}</pre>")
endif()

file(WRITE "${OUTPUT}.tmp" "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>ZE-RVB Manual</title>
<style>
${style}</style>
</head>
<body>
<main>
${body}</main>
</body>
</html>
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
