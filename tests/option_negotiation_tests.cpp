/*
 * Tests the telnet option state machine, in which an OptionSide changes with each event and the
 * call returns the answer to send, if there is one. The first test goes through a table of single
 * steps: a side before, an event, the side after and the answer. The second joins two such sides
 * with a queue in each direction and checks that their talk dies out and leaves them in the same
 * state.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "frontends/telnet/option_negotiation.h"

namespace {

// A positive verb comes as two events, because the outcome also depends on whether this end is
// willing to have the option on.
enum class Event { kReceivePositive, kReceiveRefusable, kReceiveNegative, kAskEnable, kAskDisable };

// Changes side in place and returns what would be sent to the other end.
OptionAnswer Apply(OptionSide& side, Event event) {
  switch (event) {
    case Event::kReceivePositive:
      return ReceivePositive(side, true);
    case Event::kReceiveRefusable:
      return ReceivePositive(side, false);
    case Event::kReceiveNegative:
      return ReceiveNegative(side);
    case Event::kAskEnable:
      return AskEnable(side);
    case Event::kAskDisable:
      return AskDisable(side);
  }
  // Reached only by a value outside the enum, since each enumerator returns above.
  return OptionAnswer::kNothing;
}

using S = OptionState;
using A = OptionAnswer;
using E = Event;

}  // namespace

TEST(OptionNegotiation, EachStateAndEventAsTheQMethodSays) {
  // The braces fill state, opposite, refused and refusalSent in that order, and what is left out
  // takes its default. The last flag is what keeps refusals from looping: a first unwanted request
  // gets kNegative and sets it, and the same request with it set gets kNothing.
  struct Case {
    const char* name;
    OptionSide before;
    Event event;
    OptionSide after;
    OptionAnswer answer;
  } cases[] = {
      {"off, asked on, agreed", {S::kNo}, E::kReceivePositive, {S::kYes}, A::kPositive},
      {"off, asked on, refused",
       {S::kNo},
       E::kReceiveRefusable,
       {S::kNo, false, false, true},
       A::kNegative},
      {"off, asked on again after refusing: no second answer",
       {S::kNo, false, false, true},
       E::kReceiveRefusable,
       {S::kNo, false, false, true},
       A::kNothing},
      {"off, told off", {S::kNo}, E::kReceiveNegative, {S::kNo}, A::kNothing},
      {"on, asked on", {S::kYes}, E::kReceivePositive, {S::kYes}, A::kNothing},
      {"on, told off", {S::kYes}, E::kReceiveNegative, {S::kNo}, A::kNegative},
      {"wanting off, answered on (an error)",
       {S::kWantNo},
       E::kReceivePositive,
       {S::kNo},
       A::kNothing},
      {"wanting off then on, answered on (an error)",
       {S::kWantNo, true},
       E::kReceivePositive,
       {S::kYes},
       A::kNothing},
      {"wanting off, answered off", {S::kWantNo}, E::kReceiveNegative, {S::kNo}, A::kNothing},
      {"wanting off then on, answered off: asks on",
       {S::kWantNo, true},
       E::kReceiveNegative,
       {S::kWantYes},
       A::kPositive},
      {"wanting on, answered on", {S::kWantYes}, E::kReceivePositive, {S::kYes}, A::kNothing},
      {"wanting on then off, answered on: asks off",
       {S::kWantYes, true},
       E::kReceivePositive,
       {S::kWantNo},
       A::kNegative},
      {"wanting on, answered off: refused",
       {S::kWantYes},
       E::kReceiveNegative,
       {S::kNo, false, true},
       A::kNothing},
      {"wanting on then off, answered off",
       {S::kWantYes, true},
       E::kReceiveNegative,
       {S::kNo},
       A::kNothing},
      {"off, we want it on", {S::kNo}, E::kAskEnable, {S::kWantYes}, A::kPositive},
      {"on, we want it on", {S::kYes}, E::kAskEnable, {S::kYes}, A::kNothing},
      {"wanting off, we want it on", {S::kWantNo}, E::kAskEnable, {S::kWantNo, true}, A::kNothing},
      {"wanting on then off, we want it on",
       {S::kWantYes, true},
       E::kAskEnable,
       {S::kWantYes},
       A::kNothing},
      {"on, we want it off", {S::kYes}, E::kAskDisable, {S::kWantNo}, A::kNegative},
      {"off, we want it off", {S::kNo}, E::kAskDisable, {S::kNo}, A::kNothing},
      {"wanting on, we want it off",
       {S::kWantYes},
       E::kAskDisable,
       {S::kWantYes, true},
       A::kNothing},
      {"refused, then agreed when asked later",
       {S::kWantYes, false, true},
       E::kReceivePositive,
       {S::kYes},
       A::kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because Apply changes the side it is given; the checks on its fields must come after
    // that call.
    OptionSide side = c.before;
    EXPECT_EQ(Apply(side, c.event), c.answer);
    EXPECT_EQ(side.state, c.after.state);
    EXPECT_EQ(side.opposite, c.after.opposite);
    EXPECT_EQ(side.refused, c.after.refused);
    EXPECT_EQ(side.refusalSent, c.after.refusalSent);
  }
}

// Two ends of one option, each by the Q method, changing their minds while
// answers are on the way: the talk always ends, and both agree at the end.
TEST(OptionNegotiation, TwoEndsNeverTalkInALoop) {
  struct Case {
    const char* name;
    std::string asks;  // what end a wants ('e' on, 'd' off), end b ('E', 'D'), in turn;
                       // '.': every answer arrives
  } cases[] = {
      {"both want it on at once", "eE"},
      {"both want it off at once from on", "eE.dD"},
      {"one end changes its mind before the answer", "ed"},
      {"the other end changes its mind twice", "EDE"},
      {"one end wants on, the other off", "eD"},
      {"minds changed on both ends, back and forth", "eDdEeD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OptionSide a, b;
    // Each queue holds the verbs on their way to one end, in the order sent, so requests can cross
    // before either is answered.
    std::deque<bool> toA, toB;  // true: the positive verb
    const auto send = [](OptionAnswer answer, std::deque<bool>& to) {
      // kNothing puts no message in the queue, and that is how a talk comes to an end.
      if (answer != OptionAnswer::kNothing) {
        to.push_back(answer == OptionAnswer::kPositive);
      }
    };
    // The receiving end is willing to have the option on, so a positive verb is not refused here;
    // its reply goes into the queue the other way.
    const auto deliver = [&](OptionSide& side, std::deque<bool>& from, std::deque<bool>& back) {
      const bool positive = from.front();
      from.pop_front();
      send(positive ? ReceivePositive(side, true) : ReceiveNegative(side), back);
    };
    int messages = 0;
    const auto drain = [&] {
      // The limit turns an endless talk into a failed check instead of a hang. A round can deliver
      // two messages, so the count may stop at 101, which the check after the last drain still
      // catches.
      while ((!toA.empty() || !toB.empty()) && messages < 100) {
        if (!toB.empty()) {
          deliver(b, toB, toA);
          ++messages;
        }
        if (!toA.empty()) {
          deliver(a, toA, toB);
          ++messages;
        }
      }
    };
    // Without a '.', asks pile up unanswered. In "ed", a sends a positive verb and then only notes
    // that it has changed its mind. When b agrees, a sends a negative verb, b answers with one,
    // and both are off after four messages.
    for (char ask : c.asks) {
      if (ask == 'e' || ask == 'd') {
        send(ask == 'e' ? AskEnable(a) : AskDisable(a), toB);
      } else if (ask == 'E' || ask == 'D') {
        send(ask == 'E' ? AskEnable(b) : AskDisable(b), toA);
      } else {
        drain();
      }
    }
    // Delivers what the last asks sent, as no case ends in '.'.
    drain();
    EXPECT_LT(messages, 100);
    EXPECT_FALSE(IsPending(a));
    EXPECT_FALSE(IsPending(b));
    // What counts is agreement, not one given state: in "eD" b is already off, so its ask sends
    // nothing, and it then accepts a's request, leaving both on.
    EXPECT_EQ(a.state, b.state);
  }
}
