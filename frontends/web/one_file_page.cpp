#include "frontends/web/one_file_page.h"

#include <cstdio>
#include <vector>

#include "frontends/texts/texts.h"

namespace {

// A JSON string that may stand inside a script element: besides what JSON
// escapes, no '<', '>' or '&' (so no "</script" nor "<!--"), and no line
// or paragraph separator, which older scripts took for line ends.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else if (c == 0xE2 && i + 2 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string JsonList(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (size_t i = 0; i < texts.size(); ++i) {
    out += (i ? "," : "") + JsonString(texts[i]);
  }
  return out + "]";
}

std::string HtmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Puts `content` between `open` and the `close` after it, where `open` is
// in the page once.
bool Fill(std::string& page, std::string_view open, std::string_view close,
          const std::string& content) {
  const size_t at = page.find(open);
  if (at == std::string::npos || page.find(open, at + 1) != std::string::npos) {
    return false;
  }
  const size_t from = at + open.size();
  const size_t to = page.find(close, from);
  if (to == std::string::npos) {
    return false;
  }
  page.replace(from, to - from, content);
  return true;
}

constexpr char kDescription[] =
    "A board's advert, as a PC showed it: two bands of text scroll through a striped picture "
    "whose colours turn, until a key ends it with the board's closing lines.";

}  // namespace

std::string TextsJson(const AdvertTexts& texts) {
  const BoardTexts words = TextsOf(texts);
  return "{\"upper\":" + JsonList(words.upper) + ",\"lower\":" + JsonList(words.lower) +
         ",\"closing\":" + JsonList({words.closing[0], words.closing[1]}) + "}";
}

Result<std::string> OneFilePage(std::string_view page, const AdvertTexts& texts) {
  const BoardTexts words = TextsOf(texts);
  std::string made(page);
  // The board's name, where a reader looks for one, is its first closing
  // line (its name and number), as the page itself takes it.
  const bool named = words.closing[0].find_first_not_of(' ') != std::string::npos;
  const std::string name = HtmlText(words.closing[0]);
  const bool filled = Fill(made, R"(<script type="application/json" id="advert-texts">)",
                           "</script>", TextsJson(texts)) &&
                      Fill(made, R"(<meta name="description" content=")", "\"", kDescription) &&
                      (!named || Fill(made, "<title>", "</title>", name)) &&
                      (!named || Fill(made, R"(<h1 class="unseen">)", "</h1>", name)) &&
                      Fill(made, R"(<pre id="unable-lines">)", "</pre>",
                           HtmlText(words.closing[0]) + "\n" + HtmlText(words.closing[1]));
  if (!filled) {
    return WorldFailure("the web page advert-make carries has no place for a board's words");
  }
  return made;
}
