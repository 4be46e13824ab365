// Runs the advert on the virtual clock and hands the retraces asked for to
// a frame writer.

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "frontends/record/frame_writer.h"
#include "frontends/record/options.h"

struct RecordResult {
  uint64_t recorded = 0;     // retraces handed to the writer
  uint64_t lastRetrace = 0;  // the last retrace the run lived through
  bool writeFailed = false;
  int writeError = 0;  // errno as the write failed: the run goes on after it
};

// A run recorded to its end goes on for this many retraces after the
// advert has ended, about a second: the text screen with the closing
// lines, as the PC shows it then.
constexpr uint64_t kTextScreenRetraces = 70;

// `closingLines` receives the closing lines of a run ended by the key of
// --key-at-step (nothing when the recording ends first). `progress` is
// called with each retrace recorded and the number expected, when known.
RecordResult RecordAdvert(const RecordOptions& options, FrameWriter& writer,
                          const std::function<void(const uint8_t*, size_t)>& closingLines,
                          const std::function<void(uint64_t, uint64_t)>& progress = nullptr);

// How many retraces a recording with these options will hand over, as far
// as that is known before it runs (0 when it is not).
uint64_t ExpectedRetraces(const RecordOptions& options);
