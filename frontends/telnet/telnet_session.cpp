#include "frontends/telnet/telnet_session.h"

#include <algorithm>

#include "frontends/telnet/telnet_codes.h"
#include "frontends/telnet/telnet_output.h"

namespace {

using namespace telnet;

// What this server agrees to do, and to let the caller do. It does not let
// the caller echo: both echoing, every key would show twice.
bool WeMayDo(uint8_t option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}
bool CallerMayDo(uint8_t option) {
  return option == kSuppressGoAhead || option == kBinary || option == kWindowSize ||
         option == kTerminalType;
}

// The opening: what this server does, then what it asks of the caller.
constexpr uint8_t kOurOffer[] = {kEcho, kSuppressGoAhead, kBinary};
constexpr uint8_t kAskedOfCaller[] = {kSuppressGoAhead, kBinary, kWindowSize, kTerminalType};

void AppendCommand(uint8_t verb, uint8_t option, std::string& out) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

// `positive` and `negative` are the side's own verbs: WILL and WONT for
// ours, DO and DONT for the caller's.
void AppendAnswer(OptionAnswer answer, uint8_t positive, uint8_t negative, uint8_t option,
                  std::string& out) {
  if (answer == OptionAnswer::kPositive) {
    AppendCommand(positive, option, out);
  } else if (answer == OptionAnswer::kNegative) {
    AppendCommand(negative, option, out);
  }
}

bool IsYes(const OptionSide& side) {
  return side.state == OptionState::kYes;
}

// A terminal type is a name (RFC 1091 lists them: letters, digits and a
// few marks); anything else is not kept.
bool IsNameCharacter(uint8_t c) {
  return c > ' ' && c < 0x7F;
}

}  // namespace

void TelnetSession::Open(Clock::time_point now, std::string& out) {
  opened_ = now;
  open_ = true;
  for (uint8_t option : kOurOffer) {
    AppendAnswer(AskEnable(us_[option]), kWill, kWont, option, out);
  }
  for (uint8_t option : kAskedOfCaller) {
    AppendAnswer(AskEnable(him_[option]), kDo, kDont, option, out);
  }
  // A caller that offered its terminal type before the opening has it
  // agreed already.
  if (IsYes(him_[kTerminalType])) {
    AskTerminalType(out);
  }
}

void TelnetSession::Receive(std::string_view bytes, TelnetReceived& received) {
  for (char c : bytes) {
    const uint8_t byte = static_cast<uint8_t>(c);
    switch (parse_) {
      case Parse::kData:
        if (byte == kIac) {
          parse_ = Parse::kCommand;
        } else {
          DataByte(byte, received);
        }
        break;
      case Parse::kCommand:
        Command(byte, received);
        break;
      case Parse::kOption:
        parse_ = Parse::kData;
        Negotiate(verb_, byte, received);
        break;
      case Parse::kSub:
        if (byte == kIac) {
          parse_ = Parse::kSubCommand;
        } else {
          SubByte(byte);
        }
        break;
      case Parse::kSubCommand:
        if (byte == kIac) {
          parse_ = Parse::kSub;
          SubByte(byte);
        } else if (byte == kSe) {
          parse_ = Parse::kData;
          EndSubnegotiation(received);
        } else {
          // A command inside a subnegotiation: the client lost its end.
          // The subnegotiation is dropped and the command taken, so that
          // the session finds its feet again.
          Command(byte, received);
        }
        break;
    }
  }
}

void TelnetSession::Command(uint8_t byte, TelnetReceived& received) {
  parse_ = Parse::kData;
  switch (byte) {
    case kIac:
      DataByte(byte, received);
      break;
    case kWill:
    case kWont:
    case kDo:
    case kDont:
      verb_ = byte;
      parse_ = Parse::kOption;
      break;
    case kSb:
      subLength_ = 0;
      subTooLong_ = false;
      parse_ = Parse::kSub;
      break;
    case kInterruptProcess:
    case kBreak:
      received.interrupted = true;
      break;
    default:
      // Go-ahead (suppressed anyway), no-operation, the data mark, and the
      // editing commands, which mean nothing in character mode; Are You
      // There is not answered, as any text would land in the picture.
      break;
  }
}

void TelnetSession::Negotiate(uint8_t verb, uint8_t option, TelnetReceived& received) {
  std::string& out = received.replies;
  const bool callerTypeWasOn = IsYes(him_[kTerminalType]);
  switch (verb) {
    case kWill:
      AppendAnswer(ReceivePositive(him_[option], CallerMayDo(option)), kDo, kDont, option, out);
      break;
    case kWont:
      AppendAnswer(ReceiveNegative(him_[option]), kDo, kDont, option, out);
      break;
    case kDo:
      AppendAnswer(ReceivePositive(us_[option], WeMayDo(option)), kWill, kWont, option, out);
      break;
    case kDont:
      AppendAnswer(ReceiveNegative(us_[option]), kWill, kWont, option, out);
      break;
  }
  if (!callerTypeWasOn && IsYes(him_[kTerminalType])) {
    AskTerminalType(out);
  }
  if (option == kBinary && ReceivesBinary()) {
    afterCarriageReturn_ = false;
  }
}

void TelnetSession::AskTerminalType(std::string& out) {
  // Asked once: only the caller's first name is used, and a caller turning
  // the option off and on again gets no more for it.
  if (terminalTypeAsked_) {
    return;
  }
  terminalTypeAsked_ = true;
  constexpr uint8_t kQuestion[] = {kIac, kSb, kTerminalType, kTerminalTypeSend, kIac, kSe};
  out.append(reinterpret_cast<const char*>(kQuestion), sizeof kQuestion);
}

void TelnetSession::DataByte(uint8_t byte, TelnetReceived& received) {
  // RFC 854: CR is sent as CR NUL or CR LF; either is the one key.
  if (afterCarriageReturn_) {
    afterCarriageReturn_ = false;
    if (byte == '\0' || byte == '\n') {
      return;
    }
  }
  received.data += static_cast<char>(byte);
  if (byte == '\r' && !ReceivesBinary()) {
    afterCarriageReturn_ = true;
  }
}

void TelnetSession::SubByte(uint8_t byte) {
  if (subLength_ == sub_.size()) {
    subTooLong_ = true;
    return;
  }
  sub_[subLength_++] = byte;
}

void TelnetSession::EndSubnegotiation(TelnetReceived& received) {
  if (subTooLong_ || subLength_ == 0) {
    return;
  }
  switch (sub_[0]) {
    case kWindowSize:
      WindowSizeSaid(received);
      break;
    case kTerminalType:
      TerminalTypeSaid(received);
      break;
    default:
      break;
  }
}

void TelnetSession::WindowSizeSaid(TelnetReceived& received) {
  // The option, then the width and the height, each 16 bits, high byte
  // first.
  constexpr size_t kLength = 5;
  if (subLength_ != kLength) {
    return;
  }
  windowAnswered_ = true;
  const WindowSize said{
      std::min((sub_[1] << 8) | sub_[2], kLargestColumns),
      std::min((sub_[3] << 8) | sub_[4], kLargestRows),
  };
  if (said != window_) {
    window_ = said;
    received.windowChanged = true;
  }
}

void TelnetSession::TerminalTypeSaid(TelnetReceived& received) {
  constexpr size_t kNameStart = 2;  // after the option and IS
  if (subLength_ < kNameStart || sub_[1] != kTerminalTypeIs) {
    return;
  }
  terminalTypeAnswered_ = true;
  const size_t length = subLength_ - kNameStart;
  const uint8_t* name = sub_.data() + kNameStart;
  if (length == 0 || length > kLongestTerminalType ||
      !std::all_of(name, name + length, IsNameCharacter)) {
    return;
  }
  std::copy(name, name + length, terminalType_.begin());
  terminalTypeLength_ = length;
  received.terminalTypeKnown = true;
}

bool TelnetSession::Settled(Clock::time_point now) const {
  if (!open_) {
    return false;
  }
  if (now - opened_ >= kSettleLimit) {
    return true;
  }
  const auto pending = [](const OptionSide& side) { return IsPending(side); };
  if (std::any_of(us_.begin(), us_.end(), pending) ||
      std::any_of(him_.begin(), him_.end(), pending)) {
    return false;
  }
  if (IsYes(him_[kTerminalType]) && !terminalTypeAnswered_) {
    return false;
  }
  if (IsYes(him_[kWindowSize]) && !windowAnswered_) {
    return false;
  }
  return true;
}

void TelnetSession::Send(std::string_view data, std::string& out) const {
  AppendTelnetData(data, SendsBinary(), out);
}

bool TelnetSession::SendsBinary() const {
  return IsYes(us_[kBinary]);
}
bool TelnetSession::ReceivesBinary() const {
  return IsYes(him_[kBinary]);
}
bool TelnetSession::BinaryRefused() const {
  return us_[kBinary].refused;
}
bool TelnetSession::Echoes() const {
  return IsYes(us_[kEcho]);
}
bool TelnetSession::SuppressesGoAhead() const {
  return IsYes(us_[kSuppressGoAhead]) && IsYes(him_[kSuppressGoAhead]);
}
