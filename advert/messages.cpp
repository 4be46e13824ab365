#include "advert/messages.h"

MessageBuffer upperMessage;
MessageBuffer lowerMessage;

namespace {

// The board's dial-up numbers. Country code 99 is unassigned: no one can
// be reached at these.
#define ADVERT_FIRST_NUMBER "+99-42-555017"
#define ADVERT_SECOND_NUMBER "+99-42-555018"
#define ADVERT_QUIP \
  "BTW:'Th\xAD"     \
  "z cR/\xB4"       \
  "p wA$ TRaD\xEE"  \
  "D bY VARGUL!'"

constexpr char kU1[] = "  =WARNING!=  BBS ADD LOCATED... KILL NOW!  ";
constexpr char kU2[] = "QRV-MAB5.ZIP was pumped on Thursday, December 14, 1995 at 17:45:55.40 CET";
constexpr char kU3[] = "     C/ll " ADVERT_FIRST_NUMBER " FOR 3 NoDZ RiNGDoWN";
constexpr char kU4[] = "     " ADVERT_SECOND_NUMBER " FOR 28k8     ";
constexpr char kU5[] = ADVERT_QUIP;

constexpr char kL1[] = "  Naahh... you're N0T tripping! Just watching some shit from ";
constexpr char kL2[] =
    "Th\xEE"
    " TaLV\xEE"
    "NMOOR - <vOrMaNd/KORVA/VzL/zERUzAZA> - N0 RaTiO fOR LD - ";
constexpr char kL3[] = "MaSTER:sTOW GRuMP - SLaVES: FeNNo-K, ZoB - MeGAFaST TRaDiNG! ";
constexpr char kL4[] = "                           <looping>...           ";

constexpr char kC1[] = "The Talvenmoor: " ADVERT_FIRST_NUMBER;
constexpr char kC2[] = ADVERT_QUIP;

// Puts a text behind `at` in a piece list or line, its length first.
template <size_t N, size_t M>
constexpr void PutText(uint8_t (&into)[M], uint16_t& at, const char (&text)[N]) {
  static_assert(N - 1 <= kMessageCapacity, "a text holds at most 255 characters");
  into[at++] = static_cast<uint8_t>(N - 1);
  for (size_t i = 0; i < N - 1; ++i) {
    into[at++] = static_cast<uint8_t>(text[i]);
  }
}

constexpr AdvertTexts BoardTexts() {
  AdvertTexts words{};
  for (size_t i = 0; i < sizeof kTextsMark; ++i) {
    words.mark[i] = static_cast<uint8_t>(kTextsMark[i]);
  }
  uint16_t at = 0;
  PutText(words.upperPieces, at, kU1);
  PutText(words.upperPieces, at, kU2);
  PutText(words.upperPieces, at, kU3);
  PutText(words.upperPieces, at, kU4);
  PutText(words.upperPieces, at, kU5);
  at = 0;
  PutText(words.lowerPieces, at, kL1);
  PutText(words.lowerPieces, at, kL2);
  PutText(words.lowerPieces, at, kL3);
  PutText(words.lowerPieces, at, kL4);
  at = 0;
  PutText(words.closingLine1, at, kC1);
  at = 0;
  PutText(words.closingLine2, at, kC2);
  return words;
}

// Where a join is put together before it is stored back.
struct ScratchText {
  uint8_t length;
  uint8_t chars[kMessageCapacity];
};

void StoreMessage(MessageBuffer& message, const ScratchText& text) {
  message[0] = text.length;
  for (uint16_t i = 1; i <= text.length; ++i) {
    message[i] = text.chars[i - 1];
  }
}

void BuildMessage(MessageBuffer& message, const uint8_t (&pieces)[kPieceListSize]) {
  uint16_t offset = 0;
  SetMessage(message, NextPiece(pieces, offset));
  for (Text piece = NextPiece(pieces, offset); piece.length != 0;
       piece = NextPiece(pieces, offset)) {
    AppendToMessage(message, piece);
  }
}

}  // namespace

// Constant-initialised, and so in the program's file: the program has no
// start-up code that would run constructors, and a copy of the DOS program
// is given other words by rewriting this block in its file.
constinit AdvertTexts advertTexts = BoardTexts();

Text NextPiece(const uint8_t (&list)[kPieceListSize], uint16_t& offset) {
  // A length that would run past the list is taken as its end.
  if (offset >= kPieceListSize || list[offset] == 0 || list[offset] > kPieceListSize - 1 - offset) {
    return Text{reinterpret_cast<const char*>(list), 0};
  }
  const Text piece{reinterpret_cast<const char*>(&list[offset + 1]), list[offset]};
  offset = static_cast<uint16_t>(offset + 1 + piece.length);
  return piece;
}

Text LineText(const uint8_t (&line)[kMessageCapacity + 1]) {
  return Text{reinterpret_cast<const char*>(&line[1]), line[0]};
}

void SetMessage(MessageBuffer& message, const Text& piece) {
  ScratchText text;
  text.length = piece.length;
  for (uint16_t i = 0; i < piece.length; ++i) {
    text.chars[i] = static_cast<uint8_t>(piece.chars[i]);
  }
  StoreMessage(message, text);
}

void AppendToMessage(MessageBuffer& message, const Text& piece) {
  ScratchText text;
  text.length = message[0];
  for (uint16_t i = 1; i <= message[0]; ++i) {
    text.chars[i - 1] = message[i];
  }
  for (uint16_t i = 0; i < piece.length && text.length < kMessageCapacity; ++i) {
    text.chars[text.length] = static_cast<uint8_t>(piece.chars[i]);
    ++text.length;
  }
  StoreMessage(message, text);
}

void BuildMessages() {
  BuildMessage(upperMessage, advertTexts.upperPieces);
  BuildMessage(lowerMessage, advertTexts.lowerPieces);
}
