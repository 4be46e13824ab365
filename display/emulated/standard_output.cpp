/*
 * Output passes through unchanged unless standard output is a terminal; then the bytes are turned
 * into text, as UTF-8 if TerminalDecodesUtf8 was called, otherwise in the user's locale. Both
 * paths end in WriteAll, which reports failure through its result and errno.
 */
#include "display/emulated/standard_output.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>

#include "display/emulated/code_page_437.h"

namespace {

constexpr uint8_t kFirstNonAscii = 0x80;
constexpr char kUnshowable = '?';

}  // namespace

bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    // Interrupted before anything was taken, so the same bytes are tried again.
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      if (written == 0) {
        // A zero result is not an error to write itself, so errno would hold some older value.
        errno = EIO;  // took nothing, and would go on taking nothing
      }
      return false;
    }
    // write may take just part of the bytes; the next turn goes on with the rest.
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

namespace {

bool UsesCodePage437(locale_t locale) {
  const char* codeset = nl_langinfo_l(CODESET, locale);
  return std::strcmp(codeset, "IBM437") == 0 || std::strcmp(codeset, "CP437") == 0;
}

// What the C and POSIX locales call their encoding: they name none.
constexpr char kNoEncoding[] = "ANSI_X3.4-1968";

// Set once, before the closing lines, by a front end that asked the
// terminal.
bool terminalDecodesUtf8 = false;

// The user's own locale for character types; the plain C locale when the
// one the environment names is not installed.
locale_t UserLocale() {
  // newlocale gives null when the environment names a locale it cannot load. The caller frees the
  // result.
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) {
    locale = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }
  return locale;
}

}  // namespace

std::string CodePage437ForTerminal(const uint8_t* bytes, size_t count, locale_t locale) {
  std::string out(reinterpret_cast<const char*>(bytes), count);
  if (UsesCodePage437(locale)) {
    return out;
  }
  out.clear();
  // wcrtomb encodes for the calling thread's current locale, so it is switched for the loop and
  // put back afterwards.
  const locale_t previous = uselocale(locale);
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] < kFirstNonAscii) {
      out += static_cast<char>(bytes[i]);
      continue;
    }
    char encoded[MB_LEN_MAX];
    // A fresh state for each character, as a failed conversion leaves the old one unspecified.
    std::mbstate_t state{};
    const size_t length =
        std::wcrtomb(encoded, static_cast<wchar_t>(CodePage437ToUnicode(bytes[i])), &state);
    if (length == static_cast<size_t>(-1)) {
      out += kUnshowable;
    } else {
      out.append(encoded, length);
    }
  }
  uselocale(previous);
  return out;
}

bool LocaleNamesAnEncoding() {
  const locale_t locale = UserLocale();
  const bool names = std::strcmp(nl_langinfo_l(CODESET, locale), kNoEncoding) != 0;
  // Freed after the comparison, because the codeset string may belong to the locale.
  freelocale(locale);
  return names;
}

bool LocaleIsUtf8() {
  const locale_t locale = UserLocale();
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  freelocale(locale);
  return utf8;
}

void TerminalDecodesUtf8() {
  terminalDecodesUtf8 = true;
}

bool WriteToProcessStandardOutput(const uint8_t* bytes, size_t count) {
  static const bool toTerminal = isatty(STDOUT_FILENO) == 1;
  if (!toTerminal) {
    return WriteAll(STDOUT_FILENO, bytes, count);
  }
  // Made once, on the first write to a terminal, and kept for the life of the process.
  // terminalDecodesUtf8 is read anew on each such write.
  static const locale_t locale = UserLocale();
  const std::string text = terminalDecodesUtf8 ? CodePage437ToUtf8(bytes, count)
                                               : CodePage437ForTerminal(bytes, count, locale);
  return WriteAll(STDOUT_FILENO, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
