// The page's maker, compiled to WebAssembly: a board's words checked as
// every program checks them (EncodeCodePage437, PutTexts) and ADVERT.COM
// made with them as advert-make makes it (WithTexts, on the same built
// bytes), so that the page refuses what the command line refuses, in the
// same words, and its download is the command's file byte for byte.
//
// maker.js hands the texts over piece by piece (maker_clear, maker_add)
// and reads the answers: the text of the last answer (maker_answer,
// maker_answer_size) and the program made (maker_made, maker_made_size).

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "advert/messages.h"
#include "frontends/dos/advert_com_image.h"
#include "frontends/texts/dos_program.h"
#include "frontends/texts/texts.h"
#include "frontends/web/texts_problem.h"

namespace {

// Where a text goes: the fields of the maker.
enum Field { kUpperPiece, kLowerPiece, kClosing1, kClosing2 };

BoardTexts texts;
std::string answer;
std::string made;

std::string_view Given(const char* utf8, size_t size) {
  return size == 0 ? std::string_view() : std::string_view(utf8, size);
}

}  // namespace

extern "C" {

// Starts the texts again, all empty.
EMSCRIPTEN_KEEPALIVE void maker_clear() {
  texts = BoardTexts{};
}

// A piece of a message (appended) or a closing line.
EMSCRIPTEN_KEEPALIVE void maker_add(int field, const char* utf8, size_t size) {
  const std::string text(Given(utf8, size));
  switch (field) {
    case kUpperPiece:
      texts.upper.push_back(text);
      break;
    case kLowerPiece:
      texts.lower.push_back(text);
      break;
    case kClosing1:
      texts.closing[0] = text;
      break;
    case kClosing2:
      texts.closing[1] = text;
      break;
  }
}

// One text's first character that code page 437 cannot show (counted from
// 0), its reason the answer; -1 where every character has a form there.
EMSCRIPTEN_KEEPALIVE int maker_text_problem(const char* utf8, size_t size) {
  const EncodedText encoded = EncodeCodePage437(Given(utf8, size));
  if (!encoded.problem) {
    answer.clear();
    return -1;
  }
  answer = encoded.problem->message;
  return static_cast<int>(encoded.problem->character);
}

// The first problem of the whole set, in the command line's words (the
// answer), and the field it is in (0 upper, 1 lower, 2 and 3 the closing
// lines); -1 where the texts are good.
EMSCRIPTEN_KEEPALIVE int maker_check() {
  AdvertTexts block = advertTexts;
  const std::optional<TextsProblem> problem = PutTexts(texts, block);
  if (!problem) {
    answer.clear();
    return -1;
  }
  answer = SayProblem(*problem);
  return static_cast<int>(problem->field);
}

// ADVERT.COM with the texts, its size (0 where they are not good, the
// answer saying why).
EMSCRIPTEN_KEEPALIVE size_t maker_make() {
  made.clear();
  AdvertTexts block = advertTexts;
  if (const std::optional<TextsProblem> problem = PutTexts(texts, block)) {
    answer = SayProblem(*problem);
    return 0;
  }
  const Result<std::string> program = WithTexts(BuiltAdvertCom(), block);
  if (!program) {
    answer = program.failure().message;
    return 0;
  }
  made = *program;
  answer.clear();
  return made.size();
}

// The built-in words, to start from: a text of one of the lists (0 the
// upper message's pieces, 1 the lower's, 2 the closing lines) as the
// answer, or -1 past the list's end.
EMSCRIPTEN_KEEPALIVE int maker_built_in(int list, size_t i) {
  static const BoardTexts builtIn = BuiltInTexts();
  const std::vector<std::string> closing = {builtIn.closing[0], builtIn.closing[1]};
  const std::vector<std::string>& given = list == 0   ? builtIn.upper
                                          : list == 1 ? builtIn.lower
                                                      : closing;
  if (i >= given.size()) {
    return -1;
  }
  answer = given[i];
  return 0;
}

EMSCRIPTEN_KEEPALIVE const char* maker_answer() {
  return answer.data();
}
EMSCRIPTEN_KEEPALIVE size_t maker_answer_size() {
  return answer.size();
}
EMSCRIPTEN_KEEPALIVE const char* maker_made() {
  return made.data();
}

}  // extern "C"
