# Turns the page's files into a C++ source, so that the binary serves the
# page without a build step or files beside it.
#   cmake -DOUT=file.cpp -DFILES="a,b" -P embed.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(code "// Made by host/web/embed.cmake from host/web/page; do not edit.\n#include <map>\n#include <string>\n#include <string_view>\nnamespace bench::web {\n")
set(table "")
set(n 0)
foreach(file IN LISTS FILES)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  get_filename_component(name "${file}" NAME)
  string(APPEND code "static const unsigned char file${n}[] = {${bytes}0};\n")
  string(APPEND table "        {\"/${name}\", std::string_view(reinterpret_cast<const char*>(file${n}), sizeof file${n} - 1)},\n")
  math(EXPR n "${n} + 1")
endforeach()
string(APPEND code "const std::map<std::string, std::string_view>& page_files() {\n    static const std::map<std::string, std::string_view> files = {\n${table}    };\n    return files;\n}\n}  // namespace bench::web\n")
file(WRITE "${OUT}.new" "${code}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
