#include "frontends/telnet/telnet_run.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <syslog.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "display/emulated/standard_output.h"
#include "frontends/cells/cell_run.h"
#include "frontends/live/signals.h"
#include "frontends/telnet/caller_charset.h"
#include "frontends/telnet/telnet_link.h"

namespace {

// How long the caller's terminal has to say what it is: a round trip over
// the internet, and a terminal program's time to answer.
constexpr int kAnswerTimeoutMs = 1000;

// The caller's address, for the log: "203.0.113.7 port 50211", or "a
// caller" where the connection is no network socket.
std::string CallerAddress() {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getpeername(0, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return "a caller";
  }
  char text[INET6_ADDRSTRLEN] = "";
  int port = 0;
  if (address.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    port = ntohs(v4->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
    inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    port = ntohs(v6->sin6_port);
  } else {
    return "a caller";
  }
  return std::string(text) + " port " + std::to_string(port);
}

const char* ColorModeName(ColorMode mode) {
  switch (mode) {
    case ColorMode::kPalette:
      return "palette";
    case ColorMode::kDirect:
      return "24-bit";
    case ColorMode::kCube256:
      return "256 colours";
    case ColorMode::kBasic16:
      return "16 colours";
  }
  return "";
}

// Where a caller's line goes: standard error, which systemd gives the
// journal; but inetd gives the connection itself as standard error too,
// and there the line would go to the caller (or nowhere, once the
// connection is closed): then the system's log.
bool LogIsTheConnection() {
  struct stat log {
  }, connection{};
  return fstat(2, &log) == 0 && fstat(0, &connection) == 0 && S_ISSOCK(log.st_mode) &&
         log.st_dev == connection.st_dev && log.st_ino == connection.st_ino;
}

__attribute__((format(printf, 1, 2))) void Log(const char* format, ...) {
  static const bool toSystemLog = LogIsTheConnection();
  va_list arguments;
  va_start(arguments, format);
  if (toSystemLog) {
    openlog("advert", LOG_PID, LOG_DAEMON);
    vsyslog(LOG_INFO, format, arguments);
    closelog();
  } else {
    // One write for the line: the callers' adverts share the log.
    char line[512] = "advert: ";
    const size_t prefix = std::strlen(line);
    const int n = std::vsnprintf(line + prefix, sizeof line - prefix - 1, format, arguments);
    const size_t length = std::min(prefix + static_cast<size_t>(std::max(n, 0)), sizeof line - 2);
    line[length] = '\n';
    WriteAll(2, reinterpret_cast<const uint8_t*>(line), length + 1);
  }
  va_end(arguments);
}

std::string EndName(CallerEnd end) {
  switch (end) {
    case CallerEnd::kStayed:
      // A stop signal is a key too (systemd's at the service's time limit).
      if (const int number = StopSignalCame(); number != 0 && sigabbrev_np(number) != nullptr) {
        return std::string("ended by SIG") + sigabbrev_np(number);
      }
      return "ended by a key";
    case CallerEnd::kHungUp:
      return "the caller hung up";
    case CallerEnd::kStalled:
      return "dropped: the caller took nothing for " + std::to_string(kCallerStallLimit.count()) +
             " s";
  }
  return "";
}

// TERM as the caller's terminal type would set it: telnet clients tell
// it in capitals, as RFC 1091 has it.
std::string TermFromType(std::string_view type) {
  std::string term(type);
  std::transform(term.begin(), term.end(), term.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return term;
}

}  // namespace

int RunAdvertForCaller(std::optional<ColorMode> colors) {
  const auto start = std::chrono::steady_clock::now();
  const std::string caller = CallerAddress();
  TelnetLink link;
  std::string error;
  if (!link.Open(error)) {
    Log("%s", error.c_str());
    return 1;
  }
  if (!link.Negotiate()) {
    Log("%s hung up before the advert began", caller.c_str());
    link.Close();
    return 0;
  }
  const std::string term = TermFromType(link.Session().TerminalType());
  link.Enter();
  TerminalInput input;
  std::string typed;
  const TerminalAnswers answers = AskTerminal(link, input, kAnswerTimeoutMs, true, typed);
  // A terminal that shows code page 437 took "é"'s two bytes as two
  // characters: it says no to UTF-8.
  const bool refusesUtf8 = answers.encodingAnswered && !answers.decodesUtf8;
  const CallerCharset charset = refusesUtf8
                                    ? CallerCharset::kCodePage437
                                    : ChooseCallerCharset(term, link.Session().BinaryRefused());
  link.UseCharset(charset);

  CellRunSettings settings;
  settings.colors = colors;
  settings.identity.version = answers.version;
  settings.identity.deviceAttributes = answers.deviceAttributes;
  settings.identity.paletteAnswered = answers.paletteAnswered;
  settings.identity.term = term;
  settings.codePage437 = charset == CallerCharset::kCodePage437;
  settings.answerTimeoutMs = kAnswerTimeoutMs;
  const ColorMode mode = RunAdvertInCells(link, input, typed, answers, settings);
  link.Close();

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Log("%s (%s, %s, %s): %s after %.1f s", caller.c_str(),
      term.empty() ? "no terminal type" : term.c_str(),
      charset == CallerCharset::kCodePage437 ? "code page 437" : "UTF-8", ColorModeName(mode),
      EndName(link.End()).c_str(), seconds);
  return 0;
}
