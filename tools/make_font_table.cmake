cmake_minimum_required(VERSION 3.25)
# Turns a PSF version 1 console font of 256 glyphs, 16 bytes each, into a
# C++ table. Run as: cmake -DPSF=font.psf -DOUT=table.cpp -P make_font_table.cmake
file(READ "${PSF}" psf HEX)
string(LENGTH "${psf}" hexLength)
if(hexLength LESS 8200)
  message(FATAL_ERROR "${PSF}: too short for a PSF font of 256 glyphs")
endif()
string(SUBSTRING "${psf}" 0 4 magic)
string(SUBSTRING "${psf}" 4 2 mode)
string(SUBSTRING "${psf}" 6 2 height)
if(NOT magic STREQUAL "3604")
  message(FATAL_ERROR "${PSF}: not a PSF version 1 font")
endif()
# Mode bit 0 would mean 512 glyphs; the table takes the first 256 either way.
if(NOT height STREQUAL "10")
  message(FATAL_ERROR "${PSF}: glyphs are not 16 rows high")
endif()
string(SUBSTRING "${psf}" 8 8192 glyphs)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${glyphs}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp"
  "// Generated from ${PSF_NAME} at build time. Do not edit.\n"
  "#include \"display/emulated/font_8x16.h\"\n\n"
  "const GlyphTable kBuiltinFont8x16 = {\n${bytes}};\n")
file(RENAME "${OUT}.tmp" "${OUT}")
