# Writes the layout files into one C++ source as byte arrays, so the program carries its
# window layouts without reading files at run time.
#   cmake -DOUT=<file.cpp> -DFILES=<a.layout|b.layout|...> -P EmbedLayouts.cmake
string(REPLACE "|" ";" files "${FILES}")
set(arrays "")
set(table "")
set(count 0)
foreach(file IN LISTS files)
  get_filename_component(name "${file}" NAME_WE)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char layout${count}[] = {${bytes}0};\n")
  string(APPEND table "    {\"${name}\", reinterpret_cast<const char*>(layout${count}), ${size}},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  set(table "    {\"\", \"\", 0},\n")
endif()
set(content "// Generated from resources/forms by EmbedLayouts.cmake. Do not edit.
#include \"ui/detail/EmbeddedLayouts.h\"

namespace ui::detail {
namespace {
${arrays}}  // namespace

const EmbeddedLayout kEmbeddedLayouts[] = {
${table}};
const std::size_t kEmbeddedLayoutCount = ${count};

}  // namespace ui::detail
")
# Rewrite only on a change, so an unchanged layout set rebuilds nothing.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${content}")
