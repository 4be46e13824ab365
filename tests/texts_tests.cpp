/*
 * Checks the way from a texts file to the advert's block of texts and back. ParseTexts turns TOML
 * into an AdvertTexts, or into a failure that says where and why, and PrintTexts goes the other
 * way. Words are UTF-8 in the file and code page 437 in the block. The block in use is the global
 * advertTexts, from which BuildMessages makes the two messages, so a test that swaps in its own
 * must put the old one back.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontends/texts/texts.h"
#include "frontends/texts/texts_file.h"

namespace {

// A line starts with its length in one byte, which is why 255 characters is the most it can hold.
std::string Bytes(const uint8_t* line) {
  return std::string(reinterpret_cast<const char*>(line + 1), line[0]);
}

// Compares whole arrays, so bytes past the end of a text must match as well. Giving std::equal no
// end for b is sound because both sides are the same member of the same type, and so equally long.
bool SameBlock(const AdvertTexts& a, const AdvertTexts& b) {
  return std::equal(std::begin(a.upperPieces), std::end(a.upperPieces), b.upperPieces) &&
         std::equal(std::begin(a.lowerPieces), std::end(a.lowerPieces), b.lowerPieces) &&
         std::equal(std::begin(a.closingLine1), std::end(a.closingLine1), b.closingLine1) &&
         std::equal(std::begin(a.closingLine2), std::end(a.closingLine2), b.closingLine2) &&
         std::equal(std::begin(a.mark), std::end(a.mark), b.mark);
}

}  // namespace

TEST(Texts, ThePrintedTextsReadBackAsTheBuiltInBlock) {
  const std::string printed = PrintTexts(BuiltInTexts());
  const Result<AdvertTexts> read = ParseTexts(printed, "built-in.toml");
  ASSERT_TRUE(read) << read.failure().message << "\n" << printed;
  EXPECT_TRUE(SameBlock(*read, advertTexts));
  // The quip's three characters outside ASCII go out as UTF-8 and come
  // back as their code page 437 bytes.
  EXPECT_NE(printed.find("BTW:'Th\u00A1z cR/\u2524p wA$ TRaD\u03B5D bY VARGUL!'"),
            std::string::npos);
  EXPECT_EQ(Bytes(read->closingLine2),
            "BTW:'Th\xADz cR/\xB4p wA$ TRaD\xEE"
            "D bY VARGUL!'");
}

TEST(Texts, GoodFilesGiveTheirWordsInCodePage437) {
  const Result<AdvertTexts> read = ParseTexts(
      "upper = \"\u00C7a\"\n"
      "lower = [\"ab\", \"\", \"c\u2591\"]\n"
      "closing = [\"One\", \"\u03B5 two\"]\n",
      "good.toml");
  ASSERT_TRUE(read) << read.failure().message;
  AdvertTexts block = *read;
  // BuildMessages takes its texts from the global block, so the parsed one stands in for just that
  // call. The second swap restores the built-in texts before any check is made.
  std::swap(block, advertTexts);
  BuildMessages();
  std::swap(block, advertTexts);
  EXPECT_EQ(Bytes(upperMessage),
            "\x80"
            "a");
  // The list's pieces are joined, and the empty one adds nothing: "ab", "" and "c" with B0h make
  // four bytes.
  EXPECT_EQ(Bytes(lowerMessage), "abc\xB0");
  EXPECT_EQ(Bytes(read->closingLine1), "One");
  EXPECT_EQ(Bytes(read->closingLine2), "\xEE two");
  // The messages still hold this test's words, so they are built again from the restored block for
  // whatever runs next.
  BuildMessages();
}

// A position is line:column, counted from 1. Bad characters written as themselves are located
// exactly, but the \t escape is reported at the opening quote, column 9. For the overlong closing
// line the text starts at column 18, so its 256th character, the first too many, is at 18 + 255 =
// 273. A missing key has no position, so its message starts with a space.
TEST(Texts, BadFilesAreRefusedWithWhereAndWhy) {
  // Exactly the limit by itself. The case that adds "y" as a second piece shows that the limit
  // applies to the joined message.
  const std::string lower255(255, 'x');
  const std::string closing = "closing = [\"a\", \"b\"]\n";
  struct Case {
    const char* name;
    std::string source;
    std::string message;  // what the one line says, after "t.toml:"
  } cases[] = {
      {"not TOML", "upper = \"a\nlower", "1:11: not TOML: "},
      {"an unknown key", "upper = \"a\"\nlower = \"b\"\n" + closing + "colour = 3\n",
       "4:1: unknown key 'colour': a texts file has upper, lower and closing"},
      {"a missing key", "upper = \"a\"\n" + closing, " lower is missing"},
      {"a number for a message", "upper = 3\nlower = \"b\"\n" + closing,
       "1:9: upper must be a string or a list of strings"},
      {"a number in a list", "upper = [\"a\", 3]\nlower = \"b\"\n" + closing,
       "1:15: upper must be a string or a list of strings"},
      {"one closing line", "upper = \"a\"\nlower = \"b\"\nclosing = [\"a\"]\n",
       "3:11: closing must be a list of two strings"},
      {"a character with no code page 437 form", "upper = \"a\"\nlower = \"b\u20ACc\"\n" + closing,
       "2:11: the lower message: '\u20AC' (U+20AC) has no code page 437 form"},
      {"a control character", "upper = \"a\\tb\"\nlower = \"bcd\"\n" + closing,
       "1:9: the upper message: a control character (U+0009) cannot be shown"},
      {"a message over 255 characters",
       "upper = \"a\"\nlower = [\"" + lower255 + "\", \"y\"]\n" + closing,
       "2:9: the lower message is 256 characters, more than the 255 it may have"},
      {"an empty lower message", "upper = \"\"\nlower = []\n" + closing,
       "2:9: the lower message is empty: the advert would never move"},
      {"an upper message longer than the lower", "upper = \"abcd\"\nlower = \"ab\"\n" + closing,
       "1:9: the upper message is 2 characters longer than the lower one: its last 2 would "
       "never be shown"},
      {"a closing line over 255 characters",
       "upper = \"a\"\nlower = \"b\"\nclosing = [\"a\", \"" + std::string(256, 'z') + "\"]\n",
       "3:273: the second closing line is 256 characters, more than the 255 it may have"},
      {"a closing line's bad character",
       "upper = \"a\"\nlower = \"b\"\nclosing = [\"ok\u263A\", \"b\"]\n",
       "3:15: the first closing line: '\u263A' (U+263A) has no code page 437 form"},
  };
  for (const Case& c : cases) {
    const Result<AdvertTexts> read = ParseTexts(c.source, "t.toml");
    ASSERT_FALSE(read) << c.name;
    EXPECT_EQ(read.failure().kind, FailureKind::kUsage) << c.name;
    EXPECT_EQ(read.failure().message.find('\n'), std::string::npos) << c.name;
    // rfind from position 0 tests for a prefix, so the TOML parser's own wording after "not TOML:
    // " is left open.
    EXPECT_EQ(read.failure().message.rfind("t.toml:" + c.message, 0), 0u)
        << c.name << ": " << read.failure().message;
  }
}

TEST(Texts, TheLongestLowerAndTheShortestUpperAreTaken) {
  BoardTexts texts{{"U"}, {std::string(255, 'L')}, {"", ""}};
  // A copy, so that PutTexts leaves the global block as it was.
  AdvertTexts block = advertTexts;
  EXPECT_FALSE(PutTexts(texts, block));
  uint16_t offset = 0;
  EXPECT_EQ(NextPiece(block.lowerPieces, offset).length, 255);
}

TEST(Texts, AFileThatIsNoTextsFileIsRefusedAtOnce) {
  // A missing file, a device that never ends and a directory. Reading /dev/zero to its end would
  // hang the test.
  for (const char* path : {"/nonexistent/texts.toml", "/dev/zero", "/"}) {
    const Result<AdvertTexts> read = ReadTextsFile(path);
    ASSERT_FALSE(read) << path;
    EXPECT_EQ(read.failure().message.rfind(std::string("cannot read ") + path, 0), 0u)
        << read.failure().message;
  }
}
