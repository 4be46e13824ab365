#include "frontends/telnet/telnet_run.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "display/emulated/standard_output.h"
#include "frontends/cells/cell_run.h"
#include "frontends/live/live_run.h"
#include "frontends/live/signals.h"
#include "frontends/telnet/caller_address.h"
#include "frontends/telnet/caller_charset.h"
#include "frontends/telnet/proxy_header.h"
#include "frontends/telnet/telnet_link.h"

namespace {

// How long the caller's terminal has to say what it is: a round trip over
// the internet, and a terminal program's time to answer.
constexpr int kAnswerTimeoutMs = 1000;

// The far end of the connection, for the log: "203.0.113.7 port 50211",
// or "a caller" where the connection is no network socket.
std::string ConnectionAddress() {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getpeername(0, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return "a caller";
  }
  const std::optional<CallerAddress> caller = CallerAddressOf(address);
  return caller ? Describe(*caller) : "a caller";
}

ProxyHeader RefusedFor(std::string why) {
  ProxyHeader header;
  header.state = ProxyHeaderState::kRefused;
  header.refusal = std::move(why);
  return header;
}

// The balancer's header, read from the caller's end of the connection a
// piece at a time, never beyond the header: what follows is the caller's
// own. Refused where it is not all there within kProxyHeaderLimit.
ProxyHeader ReceiveProxyHeader() {
  const auto deadline = std::chrono::steady_clock::now() + kProxyHeaderLimit;
  std::string received;
  for (;;) {
    const ProxyHeader header = ReadProxyHeader(received);
    if (header.state != ProxyHeaderState::kIncomplete) {
      return header;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return RefusedFor(received.empty() ? "no PROXY protocol header within " +
                                               std::to_string(kProxyHeaderLimit.count()) + " s"
                                         : "a PROXY protocol header not whole within " +
                                               std::to_string(kProxyHeaderLimit.count()) + " s");
    }
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      if (StopSignalCame() != 0) {
        return RefusedFor("stopped before its PROXY protocol header came");
      }
      continue;  // the time is up (seen above), or another signal came
    }
    const size_t had = received.size();
    received.resize(header.length);
    const ssize_t n = read(0, received.data() + had, header.length - had);
    if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))) {
      return RefusedFor("the connection ended before its PROXY protocol header did");
    }
    received.resize(had + static_cast<size_t>(std::max<ssize_t>(n, 0)));
  }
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
      if (RunTimeWasUp()) {
        return "ended at its time limit";
      }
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

int RunAdvertForCaller(std::optional<ColorMode> colors, bool proxyProtocol) {
  const auto start = std::chrono::steady_clock::now();
  std::string caller = ConnectionAddress();
  TelnetLink link;
  // The caller's edge: a failure goes to the log, not to the caller.
  if (const Outcome opened = link.Open(); !opened) {
    Log("%s", opened.failure().message.c_str());
    return ExitCodeOf(opened.failure().kind);
  }
  if (proxyProtocol) {
    // The connection is the balancer's; the header names the caller.
    const ProxyHeader header = ReceiveProxyHeader();
    if (header.state == ProxyHeaderState::kRefused) {
      Log("%s refused: %s", caller.c_str(), header.refusal.c_str());
      close(0);
      close(1);
      return 0;
    }
    if (header.caller) {
      caller = Describe(*header.caller);
    }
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
  const Utf8Answer utf8 = !answers.encodingAnswered ? Utf8Answer::kNone
                          : answers.decodesUtf8     ? Utf8Answer::kDecodes
                                                    : Utf8Answer::kRefuses;
  const CallerCharset charset = ChooseCallerCharset(term, link.Session().BinaryRefused(), utf8);
  link.UseCharset(charset);

  CellRunSettings settings;
  settings.colors = colors;
  settings.identity.version = answers.version;
  settings.identity.deviceAttributes = answers.deviceAttributes;
  settings.identity.paletteAnswered = answers.paletteAnswered;
  settings.identity.term = term;
  settings.codePage437 = charset == CallerCharset::kCodePage437;
  // A board's client may draw the half block in UTF-8 one cell wide or
  // two; one that answers no question (fqterm answers none) cannot say
  // which, and gets coloured spaces, which are one cell in any terminal.
  settings.halfBlocks = settings.codePage437 || answers.halfBlockAnswered;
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
