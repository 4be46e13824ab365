/*
 * Converts a board's texts between UTF-8 and the advert's block in code page 437, checking them on
 * the way in. PutTexts encodes each piece and closing line through EncodeCodePage437, which
 * decodes one character at a time and looks up its byte, and it stops at the first problem. The
 * block is written after all the checks have passed, so a refusal leaves it untouched. TextsOf
 * goes the other way, walking the block's length-prefixed pieces, and BuiltInTexts applies it to a
 * copy of the block taken at start-up.
 */
#include "frontends/texts/texts.h"

#include "display/emulated/code_page_437.h"

namespace {

constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kDelete = 0x7F;
// A character takes one byte in code page 437, so this bounds characters and bytes alike. Lengths
// are stored in a single uint8_t, so the capacity must not go past 255.
constexpr size_t kMostCharacters = kMessageCapacity;

// The next character of UTF-8 text, or nothing where the bytes are not
// UTF-8 (overlong forms and surrogates too).
std::optional<char32_t> NextCharacter(std::string_view text, size_t& at) {
  // The caller must pass at < text.size(). On success `at` moves past the character; on failure it
  // stays where it was.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t size = 0;
  char32_t c = 0;
  // The smallest value that needs this many bytes; anything below it is an overlong form, such as
  // C0 80 for 0.
  char32_t least = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    size = 2, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    size = 3, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    size = 4, c = lead & 0x07, least = 0x10000;
  } else {
    // A continuation byte (80h to BFh) standing first, or F8h and above.
    return std::nullopt;
  }
  if (at + size > text.size()) {
    return std::nullopt;
  }
  for (size_t i = 1; i < size; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      return std::nullopt;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 2h, 82h, 20ACh.
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return std::nullopt;
  }
  at += size;
  return c;
}

// The code page 437 byte that shows `c`, if any. Bytes below 80h are
// ASCII; the control codes among them are refused before this is asked.
std::optional<uint8_t> CodePage437Byte(char32_t c) {
  // The counter is wider than a byte on purpose: a uint8_t would wrap from FFh to 0 and the loop
  // would not end.
  for (unsigned b = 0; b <= 0xFF; ++b) {
    if (CodePage437ToUnicode(static_cast<uint8_t>(b)) == c) {
      return static_cast<uint8_t>(b);
    }
  }
  return std::nullopt;
}

// "U+20AC": at least four hexadecimal digits, in capitals. By hand rather
// than by printf, which would be a fifth of the web page's program.
std::string CodePoint(char32_t c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  // Digits come out lowest first, hence the insert at the front. The size test pads short values
  // with zeros: 7 becomes U+0007.
  for (char32_t rest = c; rest != 0 || digits.size() < 4; rest >>= 4) {
    digits.insert(digits.begin(), kDigits[rest & 0xF]);
  }
  return "U+" + digits;
}

// The inverse of NextCharacter. It does not check its argument, which must be a valid code point.
std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string TooLong(const char* what, size_t length) {
  return std::string(what) + " is " + std::to_string(length) + " characters, more than the " +
         std::to_string(kMostCharacters) + " it may have";
}

// Puts a message's pieces into a piece list; empty pieces add nothing and
// are left out, as a length of 0 would end the list.
void PutPieces(const std::vector<std::string>& pieces, uint8_t (&list)[kPieceListSize]) {
  // Each piece is a length byte and its characters: "AB", "", "C" become 2 A B 1 C, then zeros.
  // Nothing here checks the list's end, so the caller must have limited the message's total length
  // first; one-character pieces take the most room, two bytes each.
  size_t at = 0;
  for (const std::string& piece : pieces) {
    if (piece.empty()) {
      continue;
    }
    list[at++] = static_cast<uint8_t>(piece.size());
    for (char c : piece) {
      list[at++] = static_cast<uint8_t>(c);
    }
  }
  while (at < kPieceListSize) {
    list[at++] = 0;
  }
}

// The length byte, the characters, then zeros to the end, so that nothing of an earlier, longer
// line stays behind. The line must already be within kMessageCapacity.
void PutLine(const std::string& line, uint8_t (&into)[kMessageCapacity + 1]) {
  into[0] = static_cast<uint8_t>(line.size());
  for (size_t i = 1; i <= kMessageCapacity; ++i) {
    into[i] = i <= line.size() ? static_cast<uint8_t>(line[i - 1]) : 0;
  }
}

// The block as the program was built with it, taken before anything can
// fill in other texts: advertTexts is constant-initialised.
const AdvertTexts kBuiltInBlock = advertTexts;

}  // namespace

// Each name begins with "the ", and ParseTexts relies on that to tell whether a message already
// names its text.
const char* NameOf(TextField field) {
  switch (field) {
    case TextField::kUpper:
      return "the upper message";
    case TextField::kLower:
      return "the lower message";
    case TextField::kClosing1:
      return "the first closing line";
    case TextField::kClosing2:
      return "the second closing line";
  }
  return "";
}

EncodedText EncodeCodePage437(std::string_view utf8) {
  EncodedText encoded;
  size_t at = 0;
  // Counts characters, not bytes, so that a problem's position holds for text beyond ASCII.
  for (size_t character = 0; at < utf8.size(); ++character) {
    const std::optional<char32_t> c = NextCharacter(utf8, at);
    if (!c) {
      encoded.problem = TextProblem{character, "is not UTF-8"};
      return encoded;
    }
    // Both control ranges are refused, 00h to 1Fh and 80h to 9Fh, and Delete with them.
    if (*c < kFirstPrintable || *c == kDelete || (*c >= 0x80 && *c < 0xA0)) {
      encoded.problem =
          TextProblem{character, "a control character (" + CodePoint(*c) + ") cannot be shown"};
      return encoded;
    }
    const std::optional<uint8_t> byte = CodePage437Byte(*c);
    if (!byte) {
      encoded.problem = TextProblem{
          character, "'" + Utf8Of(*c) + "' (" + CodePoint(*c) + ") has no code page 437 form"};
      return encoded;
    }
    encoded.bytes += static_cast<char>(*byte);
  }
  return encoded;
}

std::optional<TextsProblem> PutTexts(const BoardTexts& texts, AdvertTexts& into) {
  std::vector<std::string> encoded[2];
  size_t lengths[2] = {0, 0};
  const std::vector<std::string>* messages[2] = {&texts.upper, &texts.lower};
  const TextField fields[2] = {TextField::kUpper, TextField::kLower};
  for (int m = 0; m < 2; ++m) {
    for (size_t p = 0; p < messages[m]->size(); ++p) {
      EncodedText piece = EncodeCodePage437((*messages[m])[p]);
      if (piece.problem) {
        // p counts the pieces as given, empty ones included, so the caller can use it as an index
        // into its own list.
        return TextsProblem{fields[m], p, *piece.problem};
      }
      lengths[m] += piece.bytes.size();
      encoded[m].push_back(std::move(piece.bytes));
    }
    // The limit is on the joined message, not on one piece. The position reported is the first
    // character past it, as they are counted from 0.
    if (lengths[m] > kMostCharacters) {
      return TextsProblem{
          fields[m], std::nullopt, {kMostCharacters, TooLong(NameOf(fields[m]), lengths[m])}};
    }
  }
  // Judged by total length, so a list of empty strings is refused like an empty list. An empty
  // upper message passes.
  if (lengths[1] == 0) {
    return TextsProblem{TextField::kLower,
                        std::nullopt,
                        {0, "the lower message is empty: the advert would never move"}};
  }
  // With 12 characters above and 10 below, 2 are hidden and the position is 10, the first of them.
  if (lengths[0] > lengths[1]) {
    const size_t hidden = lengths[0] - lengths[1];
    return TextsProblem{TextField::kUpper,
                        std::nullopt,
                        {lengths[1], "the upper message is " + std::to_string(hidden) +
                                         " characters longer than the lower one: its last " +
                                         std::to_string(hidden) + " would never be shown"}};
  }
  std::string lines[2];
  const TextField lineFields[2] = {TextField::kClosing1, TextField::kClosing2};
  for (int l = 0; l < 2; ++l) {
    EncodedText line = EncodeCodePage437(texts.closing[l]);
    if (line.problem) {
      return TextsProblem{lineFields[l], std::nullopt, *line.problem};
    }
    if (line.bytes.size() > kMostCharacters) {
      return TextsProblem{lineFields[l],
                          std::nullopt,
                          {kMostCharacters, TooLong(NameOf(lineFields[l]), line.bytes.size())}};
    }
    lines[l] = std::move(line.bytes);
  }
  // Nothing can fail from here on. Fields of the block other than these four, its mark among them,
  // keep what they held.
  PutPieces(encoded[0], into.upperPieces);
  PutPieces(encoded[1], into.lowerPieces);
  PutLine(lines[0], into.closingLine1);
  PutLine(lines[1], into.closingLine2);
  return std::nullopt;
}

BoardTexts TextsOf(const AdvertTexts& block) {
  BoardTexts texts;
  const uint8_t(*lists[2])[kPieceListSize] = {&block.upperPieces, &block.lowerPieces};
  std::vector<std::string>* into[2] = {&texts.upper, &texts.lower};
  for (int m = 0; m < 2; ++m) {
    uint16_t offset = 0;
    // A length of 0 ends the list, and NextPiece must move `offset` on for the loop to finish.
    // Empty pieces were left out by PutPieces, so they do not come back.
    for (Text piece = NextPiece(*lists[m], offset); piece.length != 0;
         piece = NextPiece(*lists[m], offset)) {
      into[m]->push_back(
          CodePage437ToUtf8(reinterpret_cast<const uint8_t*>(piece.chars), piece.length));
    }
  }
  const Text lines[2] = {LineText(block.closingLine1), LineText(block.closingLine2)};
  for (int l = 0; l < 2; ++l) {
    texts.closing[l] =
        CodePage437ToUtf8(reinterpret_cast<const uint8_t*>(lines[l].chars), lines[l].length);
  }
  return texts;
}

BoardTexts BuiltInTexts() {
  return TextsOf(kBuiltInBlock);
}
