#include "frontends/texts/dos_program.h"

#include <cstring>

Result<std::string> WithTexts(std::string_view program, const AdvertTexts& texts) {
  // The whole mark, NUL padding included, so that only the block itself
  // matches, never the mark's text where the code happens to hold it.
  char mark[kTextsMarkSize] = {};
  std::memcpy(mark, kTextsMark, sizeof kTextsMark);
  const std::string_view wanted(mark, sizeof mark);
  const size_t at = program.find(wanted);
  if (at == std::string_view::npos || program.size() - at < sizeof(AdvertTexts)) {
    return WorldFailure("the DOS program holds no texts block");
  }
  if (program.find(wanted, at + 1) != std::string_view::npos) {
    return WorldFailure("the DOS program holds more than one texts block");
  }
  std::string made(program);
  AdvertTexts block = texts;
  std::memcpy(block.mark, mark, sizeof mark);
  std::memcpy(made.data() + at, &block, sizeof block);
  return made;
}
