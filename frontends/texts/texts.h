// A board's own texts for the advert, as a person writes them (Unicode,
// UTF-8), checked and put into the form the advert holds them in
// (AdvertTexts, code page 437). Shared by every program that takes a texts
// file and by the page's maker, so that a text refused in one is refused
// in all, with the same words.

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "advert/messages.h"

// The texts as given: each message as its pieces, joined in order.
struct BoardTexts {
  std::vector<std::string> upper;
  std::vector<std::string> lower;
  std::string closing[2];
};

// The board's own texts, as the advert is built with them.
BoardTexts BuiltInTexts();

// What is wrong with one text: where (the character, counted from 0, in
// the text or in its message) and why, in words for a person.
struct TextProblem {
  size_t character;
  std::string message;
};

// A text in code page 437, or the first character that has no form there
// or is a control character. Malformed UTF-8 is refused too.
struct EncodedText {
  std::string bytes;
  std::optional<TextProblem> problem;
};
EncodedText EncodeCodePage437(std::string_view utf8);

// Which text a problem is in, for the message that names it.
enum class TextField { kUpper, kLower, kClosing1, kClosing2 };
const char* NameOf(TextField field);

// The first problem of a whole set of texts: a character (in which piece),
// a message or line too long, an empty lower message, an upper message
// longer than the lower one.
struct TextsProblem {
  TextField field;
  std::optional<size_t> piece;  // the piece of a message, where it is one
  TextProblem problem;
};

// Checks the texts and writes them into `into`, or says the first problem
// (and leaves `into` as it was).
std::optional<TextsProblem> PutTexts(const BoardTexts& texts, AdvertTexts& into);

// The texts a block holds, back as Unicode (for printing them).
BoardTexts TextsOf(const AdvertTexts& block);
