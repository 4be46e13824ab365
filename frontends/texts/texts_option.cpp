/*
 * Puts a texts file's words into the shared advertTexts only after reading succeeds.
 */
#include "frontends/texts/texts_option.h"

#include "frontends/texts/texts_file.h"

Outcome UseTexts(const std::string& path) {
  Result<AdvertTexts> texts = ReadTextsFile(path);
  if (!texts) {
    return texts.failure();
  }
  advertTexts = *texts;
  return Done{};
}
