/*
 * Checks that a DOS program for other texts is the built one with a single block of bytes
 * replaced. WithTexts keeps the program's length and fails unless exactly one whole block is
 * there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontends/dos/advert_com_image.h"
#include "frontends/texts/dos_program.h"
#include "frontends/texts/texts_file.h"

TEST(DosProgram, AMadeDosProgramDiffersFromTheBuiltOneInItsTextsBlockOnly) {
  const std::string_view built = BuiltAdvertCom();
  const Result<std::string> same = WithTexts(built, advertTexts);
  ASSERT_TRUE(same) << same.failure().message;
  EXPECT_EQ(*same, built) << "the board's own texts must make the program as built";

  const Result<AdvertTexts> other = ParseTexts(
      "upper = \"Hi\"\nlower = \"Call \u00C7\"\nclosing = [\"a\", \"b\"]\n", "other.toml");
  ASSERT_TRUE(other) << other.failure().message;
  const Result<std::string> made = WithTexts(built, *other);
  ASSERT_TRUE(made) << made.failure().message;
  ASSERT_EQ(made->size(), built.size());
  const size_t at = built.find("advert texts 1");
  ASSERT_NE(at, std::string::npos);
  for (size_t i = 0; i < built.size(); ++i) {
    if (i < at || i >= at + sizeof(AdvertTexts)) {
      ASSERT_EQ((*made)[i], built[i]) << "byte " << i << " is outside the block";
    }
  }
  // The block is the AdvertTexts object byte for byte, marker included, since the comparison
  // starts at the marker itself.
  EXPECT_EQ(std::memcmp(made->data() + at, &*other, sizeof(AdvertTexts)), 0);
}

TEST(DosProgram, AProgramWithoutOneTextsBlockIsNotMadeFrom) {
  EXPECT_FALSE(WithTexts("no block here", advertTexts));
  const std::string built(BuiltAdvertCom());
  EXPECT_FALSE(WithTexts(built + built, advertTexts));
  // Cut off 20 bytes into the block, just past its 14-character marker, so the marker is there but
  // the rest is missing.
  EXPECT_FALSE(WithTexts(built.substr(0, built.find("advert texts 1") + 20), advertTexts));
}
