#include "frontends/keys/terminal_input.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr char kEscape = '\033';
constexpr char kBell = '\a';
constexpr size_t kLongestReply = 1024;  // past this a "reply" is noise: let go
// The Esc key as a key reader takes it whole: Escape twice.
constexpr std::string_view kEscKey = "\033\033";

enum class Verdict {
  kKey,        // `length` bytes of one key
  kEsc,        // the escape alone was the Esc key
  kReply,      // `length` bytes of a reply
  kUnfinished  // not whole yet
};

struct Reading {
  Verdict verdict;
  size_t length = 0;
  TerminalReply reply{TerminalReplyKind::kOther, {}};
  // Unfinished, and what it has so far is never a key: held until the
  // reply is given up rather than for the pause, then let go.
  bool surelyReply = false;
  // Unfinished, and it may be the cursor report that is due: held as
  // long, but then it was a key cut short after all.
  bool maybeReply = false;
};

bool IsParameterOrIntermediate(char c) {
  return c >= 0x20 && c <= 0x3F;
}
bool IsFinal(char c) {
  return c >= 0x40 && c <= 0x7E;
}
bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}
bool IsNumber(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// rxvt-unicode ends an editing key with Shift in "$" (ESC [ 7 $ is
// Shift+Home), a byte that elsewhere goes on to a final one: after a
// number alone it ends the key. No reply has that form; a mode's report
// has a ";" before its "$".
constexpr char kShiftedKeyEnd = '$';

// A CSI, ESC [ at the start of `text`.
Reading ReadCsi(std::string_view text, int cursorReportsDue) {
  size_t end = 2;
  while (end < text.size() && IsParameterOrIntermediate(text[end])) {
    if (text[end] == kShiftedKeyEnd && IsNumber(text.substr(2, end - 2))) {
      return {Verdict::kKey, end + 1};
    }
    ++end;
  }
  const std::string_view body = text.substr(2, end - 2);
  const bool privateMarker = !body.empty() && (body[0] == '?' || body[0] == '>');
  if (end == text.size()) {
    Reading r{Verdict::kUnfinished};
    // Keys never carry a private marker; a cursor report that is due may
    // be on its way.
    r.surelyReply = privateMarker;
    r.maybeReply = cursorReportsDue > 0 && (body.empty() || IsDigits(body));
    return r;
  }
  if (!IsFinal(text[end])) {
    return {Verdict::kEsc};  // cut short by a byte no sequence holds
  }
  const char final = text[end];
  const size_t length = end + 1;
  auto reply = [&](TerminalReplyKind kind, std::string_view what) {
    Reading r{Verdict::kReply, length};
    r.reply = {kind, std::string(what)};
    return r;
  };
  if (body.size() > 1 && body[0] == '?' && final == 'c') {
    return reply(TerminalReplyKind::kDeviceAttributes, body.substr(1));
  }
  if (body.size() > 1 && body[0] == '?' && final == 'y' && body.back() == '$') {
    return reply(TerminalReplyKind::kModeReport, body.substr(1, body.size() - 2));
  }
  if (final == 't' && IsDigits(body)) {
    return reply(TerminalReplyKind::kWindowReport, body);
  }
  if (final == 'R' && cursorReportsDue > 0 && IsDigits(body)) {
    return reply(TerminalReplyKind::kCursorPosition, body);
  }
  if (privateMarker) {
    return reply(TerminalReplyKind::kOther, body);
  }
  return {Verdict::kKey, length};
}

// A string that runs to ST (ESC \) or BEL: a DCS or an OSC, from `from`.
// Its length, 0 while unfinished; the body ends at `bodyEnd`. Any other
// escape ends it too, as a terminal takes one, and begins what follows: a
// string typed (Alt+] and a digit) that never ends is cut there, and the
// next reply is read whole. An escape that another follows is the end
// alone, which is how rxvt-unicode ends its answers.
size_t StringEnd(std::string_view text, size_t from, size_t& bodyEnd) {
  for (size_t at = from; at < text.size(); ++at) {
    if (text[at] == kBell) {
      bodyEnd = at;
      return at + 1;
    }
    if (text[at] == kEscape) {
      if (at + 1 == text.size()) {
        return 0;
      }
      bodyEnd = at;
      if (text[at + 1] == '\\') {
        return at + 2;
      }
      return text[at + 1] == kEscape ? at + 1 : at;
    }
  }
  return 0;
}

// ESC P or ESC ] and what follows: a reply when the next byte begins one
// (XTVERSION's ">", a number), else Alt with P or ].
Reading ReadString(std::string_view text) {
  if (text.size() == 2) {
    return {Verdict::kUnfinished};
  }
  const bool dcs = text[1] == 'P';
  const char first = text[2];
  const bool begins =
      dcs ? (first == '>' || first == '0' || first == '1') : (first >= '0' && first <= '9');
  if (!begins) {
    return {Verdict::kKey, 2};
  }
  size_t bodyEnd = 0;
  const size_t length = StringEnd(text, 2, bodyEnd);
  if (length == 0) {
    Reading r{Verdict::kUnfinished};
    r.surelyReply = true;
    return r;
  }
  const std::string_view body = text.substr(2, bodyEnd - 2);
  Reading r{Verdict::kReply, length};
  if (dcs && body.starts_with(">|")) {
    r.reply = {TerminalReplyKind::kVersion, std::string(body.substr(2))};
  } else if (!dcs && body.starts_with("4;")) {
    r.reply = {TerminalReplyKind::kPaletteColor, std::string(body.substr(2))};
  } else {
    r.reply = {TerminalReplyKind::kOther, std::string(body)};
  }
  return r;
}

// What begins with the escape at the start of `text`.
Reading ReadEscape(std::string_view text, int cursorReportsDue) {
  if (text.size() == 1) {
    return {Verdict::kUnfinished};
  }
  switch (text[1]) {
    case '[':
      return ReadCsi(text, cursorReportsDue);
    case 'O':
      return text.size() == 2 ? Reading{Verdict::kUnfinished} : Reading{Verdict::kKey, 3};
    case 'P':
    case ']':
      return ReadString(text);
    case kEscape:
      return {Verdict::kEsc};
    default:
      return {Verdict::kKey, 2};  // Alt with a key
  }
}

}  // namespace

TerminalInput::Moment TerminalInput::Pause() const {
  return std::clamp(2 * longestGap_, kShortestPause, kLongestPause);
}

void TerminalInput::Feed(const uint8_t* bytes, size_t count, Moment now, std::string& keys,
                         std::vector<TerminalReply>& replies) {
  if (count == 0) {
    return;
  }
  if (!held_.empty()) {
    // A sequence went on after a gap: the line's own pace, which the
    // pause must outlast.
    longestGap_ = std::max(longestGap_, now - lastByte_);
  }
  lastByte_ = now;
  const bool holding = Holding();
  held_.append(reinterpret_cast<const char*>(bytes), count);
  const size_t taken = Take(keys, replies);
  if (Holding() && (!holding || (dropping_ == Dropping::kNothing && taken > 0))) {
    // What is held began in these bytes: it is held for the answers
    // awaited now, never for those of questions asked later, so that a
    // terminal that has stopped answering still gets its Esc key.
    heldFor_ = awaitedUntil_;
  }
}

size_t TerminalInput::Take(std::string& keys, std::vector<TerminalReply>& replies) {
  const std::string_view text = held_;
  size_t at = DropRest();
  while (at < text.size() && dropping_ == Dropping::kNothing) {
    if (text[at] != kEscape) {
      const size_t next = std::min(text.find(kEscape, at), text.size());
      keys.append(text.substr(at, next - at));
      at = next;
      continue;
    }
    const Reading r = ReadEscape(text.substr(at), cursorReportsDue_);
    if (r.verdict == Verdict::kUnfinished) {
      if (text.size() - at > kLongestReply) {
        // Noise, or a reply longer than any asked for: none of it is a
        // key, up to its final byte, however long it goes on.
        const bool string = text[at + 1] == 'P' || text[at + 1] == ']';
        dropping_ = string ? Dropping::kString : Dropping::kControlSequence;
        // An escape last may be the first half of the string's end.
        at = string && text.back() == kEscape ? text.size() - 1 : text.size();
      }
      break;
    }
    if (r.verdict == Verdict::kEsc) {
      keys.append(kEscKey);
      at += 1;
    } else if (r.verdict == Verdict::kKey) {
      keys.append(text.substr(at, r.length));
      at += r.length;
    } else {
      if (r.reply.kind == TerminalReplyKind::kCursorPosition) {
        --cursorReportsDue_;
      }
      replies.push_back(r.reply);
      at += r.length;
    }
  }
  held_.erase(0, at);
  return at;
}

size_t TerminalInput::DropRest() {
  const std::string_view text = held_;
  if (dropping_ == Dropping::kControlSequence) {
    size_t at = 0;
    while (at < text.size() && IsParameterOrIntermediate(text[at])) {
      ++at;
    }
    if (at < text.size()) {
      dropping_ = Dropping::kNothing;
      at += IsFinal(text[at]) ? 1 : 0;
    }
    return at;
  }
  if (dropping_ == Dropping::kString) {
    size_t bodyEnd = 0;
    // From 0: the string's own beginning went long ago.
    const size_t end = StringEnd(text, 0, bodyEnd);
    if (end > 0 || (!text.empty() && text[0] == kEscape && text.size() > 1)) {
      dropping_ = Dropping::kNothing;
      return end;
    }
    return !text.empty() && text.back() == kEscape ? text.size() - 1 : text.size();
  }
  return 0;
}

void TerminalInput::Wait(Moment now, std::string& keys) {
  const Moment silence = now - lastByte_;
  const bool awaited = now < std::min(awaitedUntil_, heldFor_);
  if (dropping_ != Dropping::kNothing) {
    if (silence >= kReplyGivenUp && !awaited) {
      dropping_ = Dropping::kNothing;  // its end never came
      held_.clear();
    }
    return;
  }
  if (held_.empty()) {
    return;
  }
  const Reading r = ReadEscape(held_, cursorReportsDue_);
  // Only SS3 (ESC O) begins no answer.
  if (awaited && !(held_.size() > 1 && held_[1] == 'O')) {
    return;
  }
  if (r.surelyReply) {
    if (silence >= kReplyGivenUp) {
      held_.clear();  // a reply whose rest never came: nobody typed it
    }
    return;
  }
  if (silence < (r.maybeReply ? kReplyGivenUp : Pause())) {
    return;
  }
  // What is held is one unfinished escape and nothing after it: ESC P and
  // ESC ] were Alt with P or ], anything else cut short the Esc key.
  if (held_.size() == 2 && (held_[1] == 'P' || held_[1] == ']')) {
    keys.append(held_);
  } else {
    keys.append(kEscKey);
  }
  held_.clear();
}
