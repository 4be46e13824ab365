// The two scrolling messages, the pieces they are built from, and the two
// closing lines. All texts are code-page 437 bytes.

#pragma once

#include <cstddef>
#include <cstdint>

// Byte 0 holds the length (0 to 255), bytes 1 to 255 the characters. Bytes
// past the length are zero and stay zero, so position 231 of the 230
// characters of the upper message reads as glyph 0.
constexpr uint16_t kMessageCapacity = 255;
using MessageBuffer = uint8_t[kMessageCapacity + 1];

extern MessageBuffer upperMessage;
extern MessageBuffer lowerMessage;

// A constant text with its length; the chars are code-page 437 bytes.
struct Text {
  const char* chars;
  uint8_t length;
};

// Sets a message to one piece, or adds a piece behind it. A join longer
// than 255 characters keeps the first 255. Only the length byte and the
// characters are written: bytes past the new length are left as they are.
void SetMessage(MessageBuffer& message, const Text& piece);
void AppendToMessage(MessageBuffer& message, const Text& piece);

// Builds upperMessage (230 characters) and lowerMessage (238).
void BuildMessages();

// The pieces, in the order the messages are built from them.
constexpr size_t kUpperPieceCount = 5;
constexpr size_t kLowerPieceCount = 4;
extern const Text kUpperPieces[kUpperPieceCount];
extern const Text kLowerPieces[kLowerPieceCount];

// The closing lines, each without its CR LF.
extern const Text kClosingLine1;
extern const Text kClosingLine2;
