/*
 * Checks how a board's own texts are put into a built web page: all of them as JSON in a script
 * element, the first closing line as the page's name, and both closing lines in the preformatted
 * block. Block turns plain texts into the AdvertTexts that OneFilePage takes, and kPage is a small
 * page with those places. The tests cover escaping, a blank name and pages that must be refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontends/texts/texts.h"
#include "frontends/web/one_file_page.h"

namespace {

AdvertTexts Block(const BoardTexts& texts) {
  // Works on a copy, so the global advertTexts stays as it was for other tests.
  AdvertTexts block = advertTexts;
  EXPECT_FALSE(PutTexts(texts, block));
  return block;
}

// The places the built page has for a board's words, and one thing more.
const std::string kPage =
    "<title>Built</title>\n"
    "<meta name=\"description\" content=\"Built's advert\">\n"
    "<script type=\"application/json\" id=\"advert-texts\">null</script>\n"
    "<h1 class=\"unseen\">Built</h1>\n"
    "<pre id=\"unable-lines\">built one\nbuilt two</pre>\n"
    "<p>Built</p>\n";

}  // namespace

TEST(OneFilePage, WordsThatLookLikeMarkupStayText) {
  const AdvertTexts block =
      Block({{"</script><b>"}, {"<!-- a", " & \"b\" \\ c>"}, {"<i>One</i> & 'x'", "Tw\u00F6"}});
  const std::string json = TextsJson(block);
  EXPECT_EQ(json,
            "{\"upper\":[\"\\u003c/script\\u003e\\u003cb\\u003e\"],"
            "\"lower\":[\"\\u003c!-- a\",\" \\u0026 \\\"b\\\" \\\\ c\\u003e\"],"
            "\"closing\":[\"\\u003ci\\u003eOne\\u003c/i\\u003e \\u0026 'x'\",\"Tw\u00F6\"]}");
  const Result<std::string> made = OneFilePage(kPage, block);
  ASSERT_TRUE(made) << made.failure().message;
  // In the title, heading and preformatted block the same line needs character references instead.
  // The final <p>Built</p> stays, as only the known places are replaced, not the word wherever it
  // occurs.
  const std::string name = "&lt;i&gt;One&lt;/i&gt; &amp; &#39;x&#39;";
  EXPECT_EQ(*made, "<title>" + name +
                       "</title>\n"
                       "<meta name=\"description\" content=\"A board's advert, as a PC showed it: "
                       "two bands of text scroll through a striped picture whose colours turn, "
                       "until a key ends it with the board's closing lines.\">\n"
                       "<script type=\"application/json\" id=\"advert-texts\">" +
                       json +
                       "</script>\n"
                       "<h1 class=\"unseen\">" +
                       name +
                       "</h1>\n"
                       "<pre id=\"unable-lines\">" +
                       name +
                       "\nTw\u00F6</pre>\n"
                       "<p>Built</p>\n");
}

TEST(OneFilePage, ABlankFirstLineLeavesThePagesName) {
  // Three spaces count as blank for the name, yet the line is still shown, spaces and all, in the
  // preformatted block.
  const Result<std::string> made = OneFilePage(kPage, Block({{"a"}, {"b"}, {"   ", "two"}}));
  ASSERT_TRUE(made) << made.failure().message;
  EXPECT_NE(made->find("<title>Built</title>"), std::string::npos);
  EXPECT_NE(made->find("<h1 class=\"unseen\">Built</h1>"), std::string::npos);
  EXPECT_NE(made->find("<pre id=\"unable-lines\">   \ntwo</pre>"), std::string::npos);
}

TEST(OneFilePage, APageWithoutOnePlaceForTheWordsIsRefused) {
  const AdvertTexts block = Block({{"a"}, {"b"}, {"one", "two"}});
  // This must match the line in kPage exactly: otherwise find gives npos and erase throws.
  const std::string slot = "<script type=\"application/json\" id=\"advert-texts\">null</script>\n";
  const std::string without = std::string(kPage).erase(kPage.find(slot), slot.size());
  // No place, two places and an empty page: exactly one place is required, and the message is the
  // same for all three.
  for (const std::string& page : {without, kPage + slot, std::string()}) {
    const Result<std::string> made = OneFilePage(page, block);
    ASSERT_FALSE(made) << page;
    EXPECT_EQ(made.failure().message,
              "the web page advert-make carries has no place for a board's words");
  }
}
