// One side of one telnet option ("us": whether this server does it; "him":
// whether the caller does), negotiated by the Q method of RFC 1143, so
// that neither side can make the other answer in a loop: an answer goes
// out only when the option's state changes, or once to refuse it.

#pragma once

#include <cstdint>

enum class OptionState : uint8_t {
  kNo,
  kYes,
  kWantNo,   // asked to turn it off, no answer yet
  kWantYes,  // asked to turn it on, no answer yet
};

struct OptionSide {
  OptionState state = OptionState::kNo;
  // The other way is wanted once the pending answer has come (RFC 1143's
  // queue of one).
  bool opposite = false;
  // Our asking for it was answered no.
  bool refused = false;
  // The other side's asking for it was answered no already: asked again,
  // it is not answered again, so a flood of asking costs one answer.
  bool refusalSent = false;
};

// What the side must send: nothing, its positive verb (WILL for us, DO for
// him) or its negative one (WONT, DONT).
enum class OptionAnswer : uint8_t { kNothing, kPositive, kNegative };

// The other side asks for the option on (DO to us, WILL from him);
// `acceptable` is whether this server agrees to it.
OptionAnswer ReceivePositive(OptionSide& side, bool acceptable);
// The other side asks for it off, or refuses it (DONT to us, WONT from him).
OptionAnswer ReceiveNegative(OptionSide& side);
// This server wants it on, or off.
OptionAnswer AskEnable(OptionSide& side);
OptionAnswer AskDisable(OptionSide& side);

inline bool IsPending(const OptionSide& side) {
  return side.state == OptionState::kWantNo || side.state == OptionState::kWantYes;
}
