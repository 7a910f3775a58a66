# Turns GNU gettext catalogues (PO files) into a C++ source holding them as
# tables, so that the program needs no library to read them at run time and
# every build, the Windows cross build included, makes them the same way.
#   cmake -DOUTPUT=file.cpp -DFUNCTION=name "-DPO_FILES=a.po|b.po" -P po-to-cpp.cmake
# Each file's name (ru.po) is its language. The file defines
# std::span<const tirn::i18n::CatalogueTable> FUNCTION(), declared in app/texts/i18n.h.
#
# PO strings are C string literals, so their text goes into C++ literals as it
# stands, escapes and all. Fuzzy and untranslated messages are left out, as
# gettext leaves them out; obsolete ones (#~) are comments. The header's
# Plural-Forms expression, C as well, becomes the catalogue's plural function.
cmake_minimum_required(VERSION 3.25)

set(kMaxForms 6)  # as many plural forms as any language has

function(po_fail file line message)
  message(FATAL_ERROR "${file}:${line}: ${message}")
endfunction()

# Appends one message to the table being built, unless it is the header, fuzzy or untranslated.
macro(po_flush)
  if(have_entry)
    if(entry_id STREQUAL "" AND NOT DEFINED entry_context)
      # The header: only the plural rule is the program's business.
      if(entry_str0 MATCHES "Plural-Forms: *nplurals *= *([0-9]+) *; *plural *= *([^;]+);")
        set(nplurals ${CMAKE_MATCH_1})
        set(plural_expr "${CMAKE_MATCH_2}")
        if(NOT plural_expr MATCHES "^[ n0-9?:%=!<>&|()+*/-]+$")
          po_fail(${po} ${entry_line} "Plural-Forms holds more than an expression over n")
        endif()
        if(nplurals GREATER kMaxForms OR nplurals LESS 1)
          po_fail(${po} ${entry_line} "nplurals must be 1 to ${kMaxForms}")
        endif()
      endif()
    elseif(entry_forms EQUAL 0)
      po_fail(${po} ${entry_line} "a message without msgstr")
    elseif(NOT entry_fuzzy)
      set(forms "")
      set(translated FALSE)
      math(EXPR last "${entry_forms} - 1")
      foreach(i RANGE ${last})
        if(NOT entry_str${i} STREQUAL "")
          set(translated TRUE)
        endif()
        string(APPEND forms "\"${entry_str${i}}\", ")
      endforeach()
      if(translated)
        if(DEFINED entry_context)
          set(context "\"${entry_context}\"")
        else()
          set(context "nullptr")
        endif()
        if(DEFINED entry_plural)
          set(plural "\"${entry_plural}\"")
        else()
          set(plural "nullptr")
        endif()
        string(APPEND entries "    {${context}, \"${entry_id}\", ${plural}, {${forms}}, ${entry_forms}},\n")
      endif()
    endif()
  endif()
  set(have_entry FALSE)
  set(entry_fuzzy FALSE)
  set(entry_forms 0)
  set(entry_id "")
  unset(entry_context)
  unset(entry_plural)
  foreach(i RANGE 5)
    set(entry_str${i} "")
  endforeach()
  set(field "")
endmacro()

string(REPLACE "|" ";" po_list "${PO_FILES}")
set(tables "")
set(body "")
set(index 0)
foreach(po IN LISTS po_list)
  get_filename_component(language "${po}" NAME_WE)
  file(READ "${po}" content)
  # Line by line without CMake's lists, which would split at a semicolon.
  string(APPEND content "\n")
  set(entries "")
  set(nplurals 2)
  set(plural_expr "n != 1")
  set(pending_fuzzy FALSE)
  set(have_entry FALSE)
  set(seen_str FALSE)
  set(line_no 0)
  po_flush()
  while(NOT content STREQUAL "")
    string(FIND "${content}" "\n" eol)
    string(SUBSTRING "${content}" 0 ${eol} line)
    math(EXPR next "${eol} + 1")
    string(SUBSTRING "${content}" ${next} -1 content)
    math(EXPR line_no "${line_no} + 1")
    string(STRIP "${line}" line)

    if(line STREQUAL "")
      continue()
    elseif(line MATCHES "^#,(.*)$")
      if(CMAKE_MATCH_1 MATCHES "(^|[ ,])fuzzy([ ,]|$)")
        set(pending_fuzzy TRUE)
      endif()
      continue()
    elseif(line MATCHES "^#")
      continue()
    endif()

    # A keyword and its first string, or a string that continues the last field.
    if(line MATCHES "^(msgctxt|msgid|msgid_plural|msgstr|msgstr\\[([0-9])\\]) +(\".*)$")
      set(keyword "${CMAKE_MATCH_1}")
      set(form "${CMAKE_MATCH_2}")
      set(rest "${CMAKE_MATCH_3}")
      if(keyword STREQUAL "msgctxt" OR keyword STREQUAL "msgid")
        # A new message begins unless its context has just been given.
        if(NOT (keyword STREQUAL "msgid" AND field STREQUAL "context"))
          po_flush()
          set(have_entry TRUE)
          set(entry_line ${line_no})
          set(entry_fuzzy ${pending_fuzzy})
          set(pending_fuzzy FALSE)
        endif()
      elseif(NOT have_entry)
        po_fail(${po} ${line_no} "${keyword} without a msgid before it")
      endif()
      if(keyword STREQUAL "msgctxt")
        set(field context)
        set(entry_context "")
      elseif(keyword STREQUAL "msgid")
        set(field id)
      elseif(keyword STREQUAL "msgid_plural")
        set(field plural)
        set(entry_plural "")
      else()
        if(form STREQUAL "")
          set(form 0)
        endif()
        if(form GREATER_EQUAL kMaxForms)
          po_fail(${po} ${line_no} "more than ${kMaxForms} plural forms")
        endif()
        set(field str${form})
        math(EXPR forms_now "${form} + 1")
        if(forms_now GREATER entry_forms)
          set(entry_forms ${forms_now})
        endif()
      endif()
      set(line "${rest}")
    elseif(NOT line MATCHES "^\"")
      po_fail(${po} ${line_no} "not a line of a PO file: ${line}")
    elseif(field STREQUAL "")
      po_fail(${po} ${line_no} "a string outside any message")
    endif()

    # One C string literal: its text stays escaped, as C++ reads it the same way.
    if(NOT line MATCHES "^\"((\\\\.|[^\\\\\"])*)\"$")
      po_fail(${po} ${line_no} "a malformed string: ${line}")
    endif()
    set(text "${CMAKE_MATCH_1}")
    if(field STREQUAL "context")
      string(APPEND entry_context "${text}")
    elseif(field STREQUAL "id")
      string(APPEND entry_id "${text}")
    elseif(field STREQUAL "plural")
      string(APPEND entry_plural "${text}")
    else()
      string(APPEND entry_${field} "${text}")
    endif()
  endwhile()
  po_flush()

  string(APPEND body "unsigned long plural${index}(unsigned long n) { return static_cast<unsigned long>(${plural_expr}); }\n")
  string(APPEND body "const Entry kEntries${index}[] = {\n${entries}};\n\n")
  string(APPEND tables "    {\"${language}\", ${nplurals}, plural${index}, kEntries${index}, std::size(kEntries${index})},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(names "")
foreach(po IN LISTS po_list)
  get_filename_component(name "${po}" NAME)
  string(APPEND names " ${name}")
endforeach()
set(source "// Made by cmake/po-to-cpp.cmake from${names}; edit those, not this.
#include <iterator>

#include \"app/texts/i18n.h\"

// A translator's plural rule is C, and stays as written.
#pragma GCC diagnostic ignored \"-Wparentheses\"

namespace tirn::i18n {
namespace {

${body}const CatalogueTable kTables[] = {
${tables}};

}  // namespace

std::span<const CatalogueTable> ${FUNCTION}() { return kTables; }

}  // namespace tirn::i18n
")
file(WRITE "${OUTPUT}" "${source}")
