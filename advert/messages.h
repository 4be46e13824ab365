// The two scrolling messages, the words they are built from, and the two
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

// The advert's words: the pieces each message is built from, in order, and
// the two closing lines. They are one block of the program's data behind a
// mark, so that the same code shows other words where the block holds
// them: a host program fills it in before the run, and a copy of the DOS
// program can carry other words in its file. The block is the board's own
// words until then.
//
// A piece list is pieces one after another, each its length (1 to 255)
// and then its characters, ended by a length of 0; a list of 255
// one-character pieces still fits. A line is its length and then its
// characters, as a MessageBuffer.
constexpr size_t kTextsMarkSize = 16;
constexpr size_t kPieceListSize = 2 * kMessageCapacity + 1;
struct AdvertTexts {
  uint8_t mark[kTextsMarkSize];
  uint8_t upperPieces[kPieceListSize];
  uint8_t lowerPieces[kPieceListSize];
  uint8_t closingLine1[kMessageCapacity + 1];
  uint8_t closingLine2[kMessageCapacity + 1];
};

// Bytes only, so that the block is laid out the same in every build of the
// program, the DOS one included.
static_assert(sizeof(AdvertTexts) ==
              kTextsMarkSize + 2 * kPieceListSize + 2 * (kMessageCapacity + 1));

// What the block's mark holds, NUL-padded: where a copy of the program
// keeps its words, and in which layout.
constexpr char kTextsMark[] = "advert texts 1";
static_assert(sizeof kTextsMark <= kTextsMarkSize);

// Program-wide, as the messages are: read by BuildMessages and by the
// closing lines.
extern AdvertTexts advertTexts;

// Builds upperMessage and lowerMessage from advertTexts' pieces: the first
// piece set, the others appended in order (with the board's own words,
// 230 and 238 characters).
void BuildMessages();

// The piece at `offset` of a piece list (its length byte), or an empty
// text where the list has ended; `offset` then moves past it.
Text NextPiece(const uint8_t (&list)[kPieceListSize], uint16_t& offset);

// A closing line of the block as a text.
Text LineText(const uint8_t (&line)[kMessageCapacity + 1]);
