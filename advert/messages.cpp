#include "advert/messages.h"

MessageBuffer upperMessage;
MessageBuffer lowerMessage;

namespace {

template <size_t N>
constexpr Text MakeText(const char (&chars)[N]) {
  static_assert(N - 1 <= kMessageCapacity, "a text holds at most 255 characters");
  return Text{chars, static_cast<uint8_t>(N - 1)};
}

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

}  // namespace

// Constant-initialised: the program has no start-up code that would run
// constructors.
constinit const Text kUpperPieces[kUpperPieceCount] = {MakeText(kU1), MakeText(kU2), MakeText(kU3),
                                                       MakeText(kU4), MakeText(kU5)};
constinit const Text kLowerPieces[kLowerPieceCount] = {MakeText(kL1), MakeText(kL2), MakeText(kL3),
                                                       MakeText(kL4)};
constinit const Text kClosingLine1 = MakeText(kC1);
constinit const Text kClosingLine2 = MakeText(kC2);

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
  SetMessage(upperMessage, kUpperPieces[0]);
  for (size_t i = 1; i <= kUpperPieceCount - 1; ++i) {
    AppendToMessage(upperMessage, kUpperPieces[i]);
  }
  SetMessage(lowerMessage, kLowerPieces[0]);
  for (size_t i = 1; i <= kLowerPieceCount - 1; ++i) {
    AppendToMessage(lowerMessage, kLowerPieces[i]);
  }
}
