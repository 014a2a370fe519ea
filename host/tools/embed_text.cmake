# Build-time embedding of text files (page scripts, the crash page) into C++.
# Usage: cmake -DOUTPUT=<file.cpp> -DENTRIES="function_name=path;..." -P embed_text.cmake
# Each function_name becomes `std::string_view quillmere::function_name()`.
set(source "// Generated from the host's page files by embed_text.cmake. Do not edit.\n#include <string_view>\n\nnamespace quillmere {\n")
foreach(entry IN LISTS ENTRIES)
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR byte_count "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND source "\nstd::string_view ${name}() {\n    static const unsigned char bytes[] = {${bytes}0};\n"
                       "    return {reinterpret_cast<const char*>(bytes), ${byte_count}};\n}\n")
endforeach()
string(APPEND source "\n}  // namespace quillmere\n")
file(WRITE "${OUTPUT}.tmp" "${source}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
