cmake_minimum_required(VERSION 3.25)
# Turns a file into a C++ function that returns its bytes, for a program
# that must carry another one with it. Run as:
#   cmake -DIN=file -DOUT=file.cpp -DHEADER=name.h -DFUNCTION=Name -P embed_file.cmake
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('.....',){16})" "\\1\n" bytes "${bytes}")
get_filename_component(name "${IN}" NAME)
file(WRITE "${OUT}.tmp"
  "// Generated from ${name} at build time. Do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace {\nconstexpr char kBytes[${size} + 1] = {\n${bytes}};\n}  // namespace\n\n"
  "std::string_view ${FUNCTION}() {\n  return std::string_view(kBytes, ${size});\n}\n")
file(RENAME "${OUT}.tmp" "${OUT}")
