/*
 * Moves one OptionSide through its four states and returns the verb to send; nothing is sent here,
 * and the state already counts the verb as sent, so the calling code must send it. While an answer
 * is pending, a change of mind is only noted in `opposite`, and the receiving functions settle it
 * when the answer comes.
 */
#include "frontends/telnet/option_negotiation.h"

// Each function is one column of RFC 1143's table; the errors it names
// (an answer to nothing asked) are taken at their word, as it says.

OptionAnswer ReceivePositive(OptionSide& side, bool acceptable) {
  switch (side.state) {
    case OptionState::kNo:
      // Agreement is tested before refusalSent, so an earlier refusal does not block an option
      // that has become acceptable.
      if (acceptable) {
        side.state = OptionState::kYes;
        side.refused = false;
        return OptionAnswer::kPositive;
      }
      if (side.refusalSent) {
        return OptionAnswer::kNothing;
      }
      side.refusalSent = true;
      return OptionAnswer::kNegative;
    case OptionState::kYes:
      return OptionAnswer::kNothing;
    case OptionState::kWantNo:
      // Our "off" answered "on": believe it, then ask again if still wanted.
      side.state = side.opposite ? OptionState::kYes : OptionState::kNo;
      side.opposite = false;
      return OptionAnswer::kNothing;
    case OptionState::kWantYes:
      // The option came on, but off was wanted meanwhile: AskEnable, AskDisable, then a yes sends
      // the negative verb and waits again.
      if (side.opposite) {
        side.state = OptionState::kWantNo;
        side.opposite = false;
        return OptionAnswer::kNegative;
      }
      side.state = OptionState::kYes;
      side.refused = false;
      return OptionAnswer::kNothing;
  }
  return OptionAnswer::kNothing;
}

OptionAnswer ReceiveNegative(OptionSide& side) {
  switch (side.state) {
    case OptionState::kNo:
      return OptionAnswer::kNothing;
    // Confirms the other side's switching off once; a repeat finds kNo and gets no answer.
    case OptionState::kYes:
      side.state = OptionState::kNo;
      return OptionAnswer::kNegative;
    case OptionState::kWantNo:
      // The off is confirmed, so the queued wish for on goes out now.
      if (side.opposite) {
        side.state = OptionState::kWantYes;
        side.opposite = false;
        return OptionAnswer::kPositive;
      }
      side.state = OptionState::kNo;
      return OptionAnswer::kNothing;
    case OptionState::kWantYes:
      // A no counts as a refusal only if on was still wanted; with off queued, it is what this
      // server wants.
      side.refused = !side.opposite;
      side.state = OptionState::kNo;
      side.opposite = false;
      return OptionAnswer::kNothing;
  }
  return OptionAnswer::kNothing;
}

OptionAnswer AskEnable(OptionSide& side) {
  switch (side.state) {
    case OptionState::kNo:
      side.state = OptionState::kWantYes;
      return OptionAnswer::kPositive;
    case OptionState::kYes:
      return OptionAnswer::kNothing;
    case OptionState::kWantNo:
      // The request for off is already out, so on has to wait for its answer.
      side.opposite = true;
      return OptionAnswer::kNothing;
    case OptionState::kWantYes:
      // Drops a queued off; the request already sent then serves, and no second one goes out.
      side.opposite = false;
      return OptionAnswer::kNothing;
  }
  return OptionAnswer::kNothing;
}

OptionAnswer AskDisable(OptionSide& side) {
  switch (side.state) {
    case OptionState::kNo:
      return OptionAnswer::kNothing;
    case OptionState::kYes:
      side.state = OptionState::kWantNo;
      return OptionAnswer::kNegative;
    case OptionState::kWantNo:
      side.opposite = false;
      return OptionAnswer::kNothing;
    case OptionState::kWantYes:
      // Sending the negative verb now would leave two requests open, and the next answer could
      // belong to either.
      side.opposite = true;
      return OptionAnswer::kNothing;
  }
  return OptionAnswer::kNothing;
}
