/*
 * Reads a board's texts from a TOML file into an AdvertTexts block, or fails with a message that
 * says where in the file the trouble is. ReadTextsFile loads the bytes and ParseTexts parses them;
 * ReadKeys then collects the strings together with their source positions, and PutTexts checks and
 * encodes them. PutTexts knows pieces and characters but no file, so ParseTexts uses the saved
 * positions to turn its answer into a line and column. PrintTexts writes texts back out in the
 * form that is read here.
 */
#include "frontends/texts/texts_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "frontends/process/shown_text.h"

namespace {

// A texts file is a few kilobytes; anything much larger is not one.
constexpr off_t kLargestFile = 1 << 20;

struct Place {
  toml::source_position at;
};

// Gives a prefix such as "my.toml:3:9: ", line and column counted from 1.
std::string Where(const std::string& name, const toml::source_position& at) {
  return name + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": ";
}

// Where character `character` of a string that begins at `at` stands: on
// the string's line, past its quote, where the string is written as it
// reads (no escapes, one line); else the string's own place.
toml::source_position PlaceOfCharacter(const std::vector<std::string_view>& lines,
                                       toml::source_position at, const std::string& value,
                                       size_t character) {
  // Lines count from 1, so 0 means no known position, and the line before index 0 must not be
  // looked up.
  if (at.line == 0 || at.line > lines.size()) {
    return at;
  }
  const std::string_view line = lines[at.line - 1];
  // Columns count characters, as toml++ counts them.
  size_t byte = 0;
  // Steps over at.column - 1 characters, each a lead byte with its continuation bytes, to reach
  // the byte where the string begins.
  for (size_t column = 1; column < at.column && byte < line.size(); ++column) {
    do {
      ++byte;
    } while (byte < line.size() && (static_cast<unsigned char>(line[byte]) & 0xC0) == 0x80);
  }
  if (byte >= line.size() || (line[byte] != '"' && line[byte] != '\'')) {
    return at;
  }
  const std::string_view rest = line.substr(byte + 1);
  // The source must read exactly as the value does. An escape breaks the match (a\"b in the file
  // is a"b in the value), and so does a string running over several lines; a column counted from
  // the value would then be wrong.
  if (!rest.starts_with(value)) {
    return at;
  }
  // The 1 is for the opening quote: for a string at column 9, character 2 stands at column 12.
  return toml::source_position{at.line, static_cast<toml::source_index>(at.column + 1 + character)};
}

// The position lists run parallel to the texts: upperPieces[i] is where texts.upper[i] begins, and
// closingLines[l] where texts.closing[l] does. The two must grow together, as ParseTexts indexes
// both with one piece number.
struct Parsed {
  BoardTexts texts;
  toml::source_position upper, lower, closing;
  std::vector<toml::source_position> upperPieces, lowerPieces;
  toml::source_position closingLines[2];
};

// A single string counts as a list of one piece. An empty list is accepted here and gives no
// pieces; whether that is allowed is left to PutTexts.
Result<Done> ReadMessage(const toml::node& node, const char* key, const std::string& name,
                         std::vector<std::string>& pieces,
                         std::vector<toml::source_position>& places) {
  if (const auto* text = node.as_string()) {
    pieces.push_back(text->get());
    places.push_back(node.source().begin);
    return Done{};
  }
  if (const auto* list = node.as_array()) {
    for (const toml::node& element : *list) {
      const auto* text = element.as_string();
      if (text == nullptr) {
        return UsageFailure(Where(name, element.source().begin) + key +
                            " must be a string or a list of strings");
      }
      pieces.push_back(text->get());
      places.push_back(element.source().begin);
    }
    return Done{};
  }
  return UsageFailure(Where(name, node.source().begin) + key +
                      " must be a string or a list of strings");
}

Result<Parsed> ReadKeys(const toml::table& table, const std::string& name) {
  Parsed parsed;
  bool seen[3] = {false, false, false};
  // toml++ keeps a table's keys sorted, so of several bad keys the first by name is reported, not
  // the first in the file. A key given twice has already failed in the parse.
  for (const auto& [key, node] : table) {
    const toml::source_position at = node.source().begin;
    if (key == "upper" || key == "lower") {
      const bool upper = key == "upper";
      seen[upper ? 0 : 1] = true;
      (upper ? parsed.upper : parsed.lower) = at;
      auto read = ReadMessage(node, upper ? "upper" : "lower", name,
                              upper ? parsed.texts.upper : parsed.texts.lower,
                              upper ? parsed.upperPieces : parsed.lowerPieces);
      if (!read) {
        return read.failure();
      }
    } else if (key == "closing") {
      seen[2] = true;
      parsed.closing = at;
      const auto* list = node.as_array();
      // The order of the tests matters: the elements are looked at only once there is a list and
      // it has two of them.
      if (list == nullptr || list->size() != 2 || !(*list)[0].is_string() ||
          !(*list)[1].is_string()) {
        return UsageFailure(Where(name, at) + "closing must be a list of two strings");
      }
      for (size_t l = 0; l < 2; ++l) {
        parsed.texts.closing[l] = (*list)[l].as_string()->get();
        parsed.closingLines[l] = (*list)[l].source().begin;
      }
    } else {
      // An unknown key is an error, so a misspelt one is named instead of being passed over.
      return UsageFailure(Where(name, key.source().begin) + "unknown key '" +
                          std::string(key.str()) + "': a texts file has upper, lower and closing");
    }
  }
  // In the order of the indexes into `seen`. A missing key has no place in the file, so its
  // message carries the name alone.
  const char* keys[3] = {"upper", "lower", "closing"};
  for (int k = 0; k < 3; ++k) {
    if (!seen[k]) {
      return UsageFailure(name + ": " + keys[k] + " is missing");
    }
  }
  return parsed;
}

// The views point into `source`, which must outlive them. A final newline gives one more, empty
// line: "a\n" is "a" and "".
std::vector<std::string_view> LinesOf(const std::string& source) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start <= source.size()) {
    const size_t end = source.find('\n', start);
    lines.push_back(std::string_view(source).substr(
        start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  return lines;
}

// TOML's basic string, as a person would write it.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // The only two characters escaped here, so the text must hold no control characters, which a
    // basic string may not contain as they are.
    if (c == '"' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
  return out + "\"";
}

std::string ListOf(const std::vector<std::string>& pieces) {
  std::string out = "[\n";
  for (const std::string& piece : pieces) {
    // TOML allows the comma after the last element, so no piece is a special case. With no pieces
    // the list is still valid, and empty.
    out += "  " + Quoted(piece) + ",\n";
  }
  return out + "]\n";
}

}  // namespace

Result<AdvertTexts> ParseTexts(const std::string& source, const std::string& name) {
  toml::table table;
  try {
    // toml++ reports a syntax error by throwing; it is turned into a Result here, so callers see
    // one kind of failure.
    table = toml::parse(source, name);
  } catch (const toml::parse_error& e) {
    return UsageFailure(Where(name, e.source().begin) +
                        "not TOML: " + std::string(e.description()));
  }
  Result<Parsed> parsed = ReadKeys(table, name);
  if (!parsed) {
    return parsed.failure();
  }
  // Starts from the program's own block, so the fields PutTexts does not write have their proper
  // values.
  AdvertTexts block = advertTexts;
  const std::optional<TextsProblem> problem = PutTexts(parsed->texts, block);
  if (!problem) {
    return block;
  }
  // Where the problem stands: at its character where it is one, else at
  // the key or line it concerns.
  const std::vector<std::string_view> lines = LinesOf(source);
  toml::source_position at;
  switch (problem->field) {
    case TextField::kUpper:
    case TextField::kLower: {
      const bool upper = problem->field == TextField::kUpper;
      const auto& places = upper ? parsed->upperPieces : parsed->lowerPieces;
      const auto& pieces = upper ? parsed->texts.upper : parsed->texts.lower;
      at = upper ? parsed->upper : parsed->lower;
      // A piece is given where one character is at fault. A problem of the whole message has none,
      // and is placed where the key's value begins.
      if (problem->piece) {
        at = PlaceOfCharacter(lines, places[*problem->piece], pieces[*problem->piece],
                              problem->problem.character);
      }
      break;
    }
    case TextField::kClosing1:
    case TextField::kClosing2: {
      const size_t l = problem->field == TextField::kClosing1 ? 0 : 1;
      // This serves a line that is too long as well: its character is the first one past the
      // limit.
      at = PlaceOfCharacter(lines, parsed->closingLines[l], parsed->texts.closing[l],
                            problem->problem.character);
      break;
    }
  }
  std::string message = problem->problem.message;
  if (problem->piece || problem->field == TextField::kClosing1 ||
      problem->field == TextField::kClosing2) {
    // Problems of one character do not say which text they are in, so the name goes in front: "the
    // upper message: '€' (U+20AC) has no code page 437 form". A closing line that is too long
    // already begins with its name.
    if (!message.starts_with("the ")) {
      message = std::string(NameOf(problem->field)) + ": " + message;
    }
  }
  return UsageFailure(Where(name, at) + message);
}

Result<AdvertTexts> ReadTextsFile(const std::string& path) {
  const std::string shown = ShownText(path);
  // Only a regular file, and its size checked first: a FIFO that never
  // delivers or a device that never ends is refused at once.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return UsageFailure("cannot read " + shown + ": " + std::strerror(errno));
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return UsageFailure("cannot read " + shown + ": not a regular file");
  }
  // Checked before the buffer is allocated, as the size decides how much memory is taken. The
  // limit is 1,048,576 bytes.
  if (st.st_size > kLargestFile) {
    close(fd);
    return UsageFailure(shown + " holds " + std::to_string(st.st_size) +
                        " bytes: too many for a texts file");
  }
  std::string source(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  // read may deliver less than it was asked for, so it is repeated until the size from fstat is
  // reached. A call interrupted by a signal is tried again.
  while (got < source.size()) {
    const ssize_t n = read(fd, source.data() + got, source.size() - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // 0 means the file became shorter after fstat; parsing on would take the buffer's remaining
    // NULs for text.
    if (n <= 0) {
      // Kept before close, which may change errno.
      const int error = errno;
      close(fd);
      return UsageFailure("cannot read " + shown + ": " +
                          (n < 0 ? std::strerror(error) : "it ended early"));
    }
    got += static_cast<size_t>(n);
  }
  close(fd);
  return ParseTexts(source, shown);
}

// The result is a texts file itself: all three keys are present, and closing has exactly the two
// strings ReadKeys asks for. The texts are not checked here.
std::string PrintTexts(const BoardTexts& texts) {
  return "# The advert's words, for advert --texts FILE. UTF-8; every character\n"
         "# must be one the PC's code page 437 has, and none a control character.\n"
         "\n"
         "# The upper band's message, in wavy double-width letters: a string, or a\n"
         "# list of strings joined in order; at most 255 characters, and no longer\n"
         "# than the lower message (both bands take the same position).\n"
         "upper = " +
         ListOf(texts.upper) +
         "\n"
         "# The lower band's message, dark letters cut out of a coloured bar: the\n"
         "# same form, 1 to 255 characters. Both repeat until a key is pressed.\n"
         "lower = " +
         ListOf(texts.lower) +
         "\n"
         "# The two lines written when the advert ends, at most 255 characters each.\n"
         "closing = [\n  " +
         Quoted(texts.closing[0]) + ",\n  " + Quoted(texts.closing[1]) + ",\n]\n";
}
