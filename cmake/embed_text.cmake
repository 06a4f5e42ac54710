# Writes a header holding one text file as a string constant, so a file the
# program carries (such as a script) can be edited, linted and tested as itself.
#   cmake -DINPUT=<file> -DOUTPUT=<header> -DNAME=<constant> -P embed_text.cmake
file(READ ${INPUT} text)
set(delimiter "KESTRO_TEXT")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the literal's closing delimiter )${delimiter}\"")
endif()
get_filename_component(source_name ${INPUT} NAME)
file(WRITE ${OUTPUT}.tmp "// Generated at build time from ${source_name}; edit that file instead.
#pragma once

#include <string_view>

inline constexpr std::string_view ${NAME} = R\"${delimiter}(${text})${delimiter}\";
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
