# Text helpers for the packaging files: the release's date in the forms
# AppStream and Debian want, XML escaping, line wrapping and the copyright
# file's licence paragraphs.

set(KESTRO_MONTHS January February March April May June July August September October November December)
set(KESTRO_MONTH_ABBREVIATIONS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(KESTRO_WEEKDAYS Sun Mon Tue Wed Thu Fri Sat)

# The release notes date a release by its month ("August 2026") or by its
# day ("2026-08-14"). Sets <prefix>_YEAR, <prefix>_MONTH, <prefix>_DAY and
# <prefix>_DAYS (days since 1970-01-01); a month stands for its first day.
function(kestro_release_day text prefix)
  if(text MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    set(year ${CMAKE_MATCH_1})
    math(EXPR month "1${CMAKE_MATCH_2} - 100")
    math(EXPR day "1${CMAKE_MATCH_3} - 100")
  elseif(text MATCHES "^([A-Z][a-z]+) ([0-9][0-9][0-9][0-9])$")
    set(year ${CMAKE_MATCH_2})
    list(FIND KESTRO_MONTHS ${CMAKE_MATCH_1} month)
    if(month LESS 0)
      message(FATAL_ERROR "release date '${text}': unknown month")
    endif()
    math(EXPR month "${month} + 1")
    set(day 1)
  else()
    message(FATAL_ERROR "release date '${text}': expected 'Month YYYY' or YYYY-MM-DD")
  endif()
  # Days from the civil date (proleptic Gregorian, years from 1970 on).
  if(month LESS_EQUAL 2)
    math(EXPR y "${year} - 1")
    math(EXPR shifted "${month} + 9")
  else()
    set(y ${year})
    math(EXPR shifted "${month} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doy "(153 * ${shifted} + 2) / 5 + ${day} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  set(${prefix}_YEAR ${year} PARENT_SCOPE)
  set(${prefix}_MONTH ${month} PARENT_SCOPE)
  set(${prefix}_DAY ${day} PARENT_SCOPE)
  set(${prefix}_DAYS ${days} PARENT_SCOPE)
endfunction()

function(kestro_two_digits number out)
  if(number LESS 10)
    set(${out} "0${number}" PARENT_SCOPE)
  else()
    set(${out} "${number}" PARENT_SCOPE)
  endif()
endfunction()

# YYYY-MM-DD.
function(kestro_iso_date prefix out)
  kestro_two_digits(${${prefix}_MONTH} month)
  kestro_two_digits(${${prefix}_DAY} day)
  set(${out} "${${prefix}_YEAR}-${month}-${day}" PARENT_SCOPE)
endfunction()

# "Sat, 01 Aug 2026 00:00:00 +0000", a Debian changelog's trailer date.
function(kestro_rfc2822_date prefix out)
  math(EXPR weekday "(${${prefix}_DAYS} + 4) % 7")
  list(GET KESTRO_WEEKDAYS ${weekday} weekday_name)
  math(EXPR month_index "${${prefix}_MONTH} - 1")
  list(GET KESTRO_MONTH_ABBREVIATIONS ${month_index} month_name)
  kestro_two_digits(${${prefix}_DAY} day)
  set(${out} "${weekday_name}, ${day} ${month_name} ${${prefix}_YEAR} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

function(kestro_xml_text text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The text's words in lines of at most `width` characters, the first line
# after `first`, the others after `next`; a word longer than a line stands
# alone.
function(kestro_wrap_text text width first next out)
  # Semicolons would split CMake's list of words.
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REGEX REPLACE "[ \t\n]+" ";" words "${text}")
  set(result "")
  set(line "${first}")
  set(line_has_word FALSE)
  foreach(word IN LISTS words)
    if(word STREQUAL "")
      continue()
    endif()
    string(LENGTH "${line} ${word}" would)
    if(line_has_word AND would GREATER width)
      string(APPEND result "${line}\n")
      set(line "${next}${word}")
    elseif(line_has_word)
      set(line "${line} ${word}")
    else()
      set(line "${line}${word}")
    endif()
    set(line_has_word TRUE)
  endforeach()
  string(APPEND result "${line}")
  string(REPLACE "<semicolon>" ";" result "${result}")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# A licence text as the body of a copyright file's License paragraph: each
# line after one space, an empty line as " .".
function(kestro_copyright_license file out)
  file(READ ${file} body)
  string(REGEX REPLACE "[ \t\r]+\n" "\n" body "${body}")
  string(REGEX REPLACE "\n+$" "" body "${body}")
  string(REPLACE "\n" "\n " body " ${body}")
  # Every empty line is now a lone space; two in a row share a line break,
  # hence the loop.
  while(body MATCHES "\n \n")
    string(REPLACE "\n \n" "\n .\n" body "${body}")
  endwhile()
  set(${out} "${body}" PARENT_SCOPE)
endfunction()
