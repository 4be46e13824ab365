// What a terminal sends, told apart into keys and replies: any bytes, in
// any pieces, at any moments, answers awaited or not, hold back only what
// may still become a reply, and once the line has been quiet long enough
// and the wait for answers is over, nothing is held.

#include <algorithm>

#include "frontends/keys/terminal_input.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) {
    return 0;
  }
  // The first byte says where the bytes are cut, the second how far apart
  // the pieces come, in milliseconds, and in its two high bits whether
  // answers are awaited and a cursor report is due.
  const size_t piece = data[0] % 16 + 1;
  const TerminalInput::Moment gap = std::chrono::milliseconds(data[1] % 64);
  const TerminalInput::Moment awaited =
      (data[1] & 0x40) != 0 ? std::chrono::seconds(5) : TerminalInput::Moment{0};
  TerminalInput input;
  input.AwaitAnswers(awaited);
  if ((data[1] & 0x80) != 0) {
    input.ExpectCursorReport();
  }
  std::string keys;
  std::vector<TerminalReply> replies;
  TerminalInput::Moment now{0};
  size_t fed = 0;
  for (size_t at = 2; at < size; at += piece) {
    const size_t count = std::min(piece, size - at);
    input.Feed(data + at, count, now, keys, replies);
    fed += count;
    now += gap;
  }
  input.Wait(std::max(now, awaited) + TerminalInput::kReplyGivenUp + TerminalInput::kLongestPause,
             keys);
  MustHold(!input.Holding(), "nothing held once the line has long been quiet");
  size_t told = keys.size();
  for (const TerminalReply& reply : replies) {
    told += reply.body.size();
  }
  MustHold(told <= 2 * fed, "nothing made up beyond what came (Esc doubled at most)");
  return 0;
}
