/*
 * Checks the advert's texts and the way they are joined into two length-prefixed messages. The
 * helpers turn piece lists and message buffers into strings that can be compared. BuildMessages
 * reads the global advertTexts and fills the global upperMessage and lowerMessage, so the tests
 * share that state, and one that changes the block has to put it back and build again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "advert/messages.h"

namespace {

// Walks a list from offset 0, NextPiece moving the offset on at each call, until a piece of length
// 0 marks the end. Taking the array by reference keeps its size part of the type.
std::vector<Text> Pieces(const uint8_t (&list)[kPieceListSize]) {
  std::vector<Text> pieces;
  uint16_t offset = 0;
  for (Text p = NextPiece(list, offset); p.length != 0; p = NextPiece(list, offset)) {
    pieces.push_back(p);
  }
  return pieces;
}

const std::vector<Text> kUpperPieces = Pieces(advertTexts.upperPieces);
const std::vector<Text> kLowerPieces = Pieces(advertTexts.lowerPieces);
const Text kClosingLine1 = LineText(advertTexts.closingLine1);
const Text kClosingLine2 = LineText(advertTexts.closingLine2);

std::string AsString(const Text& t) {
  return std::string(t.chars, t.length);
}

// Byte 0 holds the length and the text starts at byte 1, with no terminating zero to rely on.
std::string AsString(const MessageBuffer& m) {
  return std::string(reinterpret_cast<const char*>(m + 1), m[0]);
}

// The result points into s, so s must outlive it, and the length is cut to one byte, so s may have
// at most 255 characters.
Text TextOf(const std::string& s) {
  return Text{s.data(), static_cast<uint8_t>(s.size())};
}

// A dial-up number: +, then 2, 2 and 6 digits joined by hyphens.
bool IsDialUpNumber(const std::string& s) {
  // The 13 characters are 1 + 2 + 1 + 2 + 1 + 6, which puts the hyphens at 3 and 6. The size is
  // tested first, so the indexing stays within the string.
  if (s.size() != 13 || s[0] != '+' || s[3] != '-' || s[6] != '-') {
    return false;
  }
  for (size_t i : {1, 2, 4, 5, 7, 8, 9, 10, 11, 12}) {
    if (s[i] < '0' || s[i] > '9') {
      return false;
    }
  }
  return true;
}

}  // namespace

TEST(Messages, EveryPieceHoldsItsWholeText) {
  // These two stop the test on a wrong count, since the table below indexes the vectors directly.
  ASSERT_EQ(kUpperPieces.size(), 5u);
  ASSERT_EQ(kLowerPieces.size(), 4u);
  // Written out here a second time, byte for byte, so that a slip in any
  // one character of the program's texts fails.
  struct Case {
    const char* name;
    const Text& piece;
    size_t length;
    // Where a D follows a hex escape the literal is split in two, because D is itself a hex digit
    // and would be read as part of the escape.
    std::string text;
  } cases[] = {
      {"U1", kUpperPieces[0], 44, "  =WARNING!=  BBS ADD LOCATED... KILL NOW!  "},
      {"U2", kUpperPieces[1], 73,
       "QRV-MAB5.ZIP was pumped on Thursday, December 14, 1995 at 17:45:55.40 CET"},
      {"U3", kUpperPieces[2], 43, "     C/ll +99-42-555017 FOR 3 NoDZ RiNGDoWN"},
      {"U4", kUpperPieces[3], 32, "     +99-42-555018 FOR 28k8     "},
      {"U5", kUpperPieces[4], 38,
       "BTW:'Th\xADz cR/\xB4p wA$ TRaD\xEE"
       "D bY VARGUL!'"},
      {"L1", kLowerPieces[0], 61, "  Naahh... you're N0T tripping! Just watching some shit from "},
      {"L2", kLowerPieces[1], 66,
       "Th\xEE TaLV\xEE"
       "NMOOR - <vOrMaNd/KORVA/VzL/zERUzAZA> - N0 RaTiO fOR LD - "},
      {"L3", kLowerPieces[2], 61, "MaSTER:sTOW GRuMP - SLaVES: FeNNo-K, ZoB - MeGAFaST TRaDiNG! "},
      {"L4", kLowerPieces[3], 50, std::string(27, ' ') + "<looping>..." + std::string(11, ' ')},
      {"C1", kClosingLine1, 29, "The Talvenmoor: +99-42-555017"},
      {"C2", kClosingLine2, 38,
       "BTW:'Th\xADz cR/\xB4p wA$ TRaD\xEE"
       "D bY VARGUL!'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text.size(), c.length) << c.name << ": the table itself is wrong";
    EXPECT_EQ(AsString(c.piece), c.text) << c.name;
  }
}

TEST(Messages, DialUpNumbersAreFictionalAndTheFirstIsTheSameInBoth) {
  // The number follows five spaces and "C/ll ", hence 10; in the next piece it follows five spaces
  // only.
  const std::string first = AsString(kUpperPieces[2]).substr(10, 13);
  const std::string second = AsString(kUpperPieces[3]).substr(5, 13);
  EXPECT_TRUE(IsDialUpNumber(first)) << first;
  EXPECT_TRUE(IsDialUpNumber(second)) << second;
  EXPECT_EQ(first.substr(0, 3), "+99");  // an unassigned country code
  EXPECT_EQ(second.substr(0, 3), "+99");
  // Taking everything from 16 on also checks that nothing follows the number in the closing line.
  EXPECT_EQ(AsString(kClosingLine1).substr(16), first);
  EXPECT_EQ(AsString(kClosingLine2), AsString(kUpperPieces[4]));
}

TEST(Messages, BuildJoinsThePiecesAndLeavesTheTailsZero) {
  BuildMessages();
  std::string upper, lower;
  for (const Text& p : kUpperPieces)
    upper += AsString(p);
  for (const Text& p : kLowerPieces)
    lower += AsString(p);
  // The lengths add up: 44 + 73 + 43 + 32 + 38 is 230, and 61 + 66 + 61 + 50 is 238.
  EXPECT_EQ(upperMessage[0], 230);
  EXPECT_EQ(lowerMessage[0], 238);
  EXPECT_EQ(AsString(upperMessage), upper);
  EXPECT_EQ(AsString(lowerMessage), lower);
  // With the length in byte 0, the last character of the upper message is at 230, so its tail
  // starts at 231.
  for (int i = 231; i <= 255; ++i) {
    EXPECT_EQ(upperMessage[i], 0) << "upper byte " << i;
  }
  for (int i = 239; i <= 255; ++i) {
    EXPECT_EQ(lowerMessage[i], 0) << "lower byte " << i;
  }
}

TEST(Messages, AJoinPastTheCapacityKeepsTheFirst255Characters) {
  MessageBuffer m{};
  const std::string a(200, 'a'), b(100, 'b');
  SetMessage(m, TextOf(a));
  AppendToMessage(m, TextOf(b));
  EXPECT_EQ(m[0], 255);
  // 200 characters leave room for 55 more, as the length byte can count no further than 255; the
  // other 45 are dropped.
  EXPECT_EQ(AsString(m), a + std::string(55, 'b'));
  AppendToMessage(m, TextOf("c"));  // a full message takes nothing more
  EXPECT_EQ(AsString(m), a + std::string(55, 'b'));
}

TEST(Messages, StoringLeavesTheBytesPastTheNewLengthAsTheyWere) {
  MessageBuffer m{};
  SetMessage(m, TextOf("abcdef"));
  SetMessage(m, TextOf("xy"));
  EXPECT_EQ(m[0], 2);
  // Only the length and two characters were written over "abcdef", so "cdef" is still there behind
  // the new end.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m + 1), 6), "xycdef");
  SetMessage(m, TextOf(""));
  EXPECT_EQ(m[0], 0);
  EXPECT_EQ(m[1], 'x');
}

TEST(Messages, APieceListEndsWhereItsLengthsSayAndNeverPastTheBlock) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;  // the start of the list; the rest is 0
    std::vector<std::string> pieces;
  } cases[] = {
      {"empty", {}, {}},
      {"one piece", {2, 'a', 'b'}, {"ab"}},
      {"ended by a zero length", {1, 'a', 0, 1, 'b'}, {"a"}},
      {"two pieces", {1, 'a', 2, 'b', 'c'}, {"a", "bc"}},
  };
  for (const Case& c : cases) {
    uint8_t list[kPieceListSize] = {};
    std::copy(c.bytes.begin(), c.bytes.end(), list);
    std::vector<std::string> got;
    for (const Text& p : Pieces(list)) {
      got.push_back(AsString(p));
    }
    EXPECT_EQ(got, c.pieces) << c.name;
  }
  // A length that runs past the list's end ends it rather than reading on.
  uint8_t list[kPieceListSize] = {};
  // A length of 5 with only two bytes left after it cannot be met, so the result has to be an
  // empty piece.
  list[kPieceListSize - 3] = 5;
  uint16_t offset = kPieceListSize - 3;
  EXPECT_EQ(NextPiece(list, offset).length, 0);
  // At the very end there is not even a length byte left to read.
  offset = kPieceListSize;
  EXPECT_EQ(NextPiece(list, offset).length, 0);
}

TEST(Messages, OtherTextsInTheBlockMakeOtherMessages) {
  const AdvertTexts saved = advertTexts;
  // The initialiser zeroes the rest of the array, and the zero after 'X' is what ends the list.
  uint8_t upper[kPieceListSize] = {1, 'X'};
  std::copy(std::begin(upper), std::end(upper), advertTexts.upperPieces);
  uint8_t lower[kPieceListSize] = {3, 'a', 'b', 'c', 2, 'd', 'e'};
  std::copy(std::begin(lower), std::end(lower), advertTexts.lowerPieces);
  BuildMessages();
  EXPECT_EQ(AsString(upperMessage), "X");
  EXPECT_EQ(AsString(lowerMessage), "abcde");
  // The checks above are EXPECTs, which do not leave the test on a failure, so this restore is
  // reached and later tests find the usual block and messages.
  advertTexts = saved;
  BuildMessages();
  EXPECT_EQ(upperMessage[0], 230);
}
