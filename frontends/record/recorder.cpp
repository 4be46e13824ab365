/*
 * Runs the advert on an emulated PC with a virtual clock and passes the wanted retraces to a frame
 * writer. RecordAdvert installs its callbacks first, then runs the advert; the retrace observer
 * does the recording while the run goes on. The callbacks share a few local flags that tell when
 * recording is over and which key press ended the run. A write failure stops the recording but not
 * the run, which is wound down with a key.
 */
#include "frontends/record/recorder.h"

#include <algorithm>
#include <cerrno>

#include "advert/advert.h"
#include "display/emulated/scan_codes.h"
#include "frontends/steps/column_steps.h"

uint64_t ExpectedRetraces(const RecordOptions& o) {
  if (o.keyAtStep) {
    const uint64_t runLength = kFadeRetraces + *o.keyAtStep + kFadeRetraces + kTextScreenRetraces;
    // Compared before subtracting, since the unsigned difference would wrap when recording starts
    // past the end. With 500 retraces in the run, a start at 450 and 100 asked for, 50 are
    // expected.
    const uint64_t left = runLength > o.fromRetrace ? runLength - o.fromRetrace : 0;
    return o.retraces ? std::min(*o.retraces, left) : left;
  }
  return o.retraces.value_or(0);
}

RecordResult RecordAdvert(const RecordOptions& options, FrameWriter& writer,
                          const std::function<void(const uint8_t*, size_t)>& closingLines,
                          const std::function<void(uint64_t, uint64_t)>& progress) {
  VirtualClock clock;
  EmulatedPc pc(clock);
  RecordResult result;
  bool done = false;
  bool keyPressed = false;
  bool endedByTheKeyAsked = false;
  const uint64_t expected = ExpectedRetraces(options);

  // The recording shows the PC's own screen, where standard output is the
  // console: the closing lines stand on the text screen at the end.
  pc.SetConsoleShowsStandardOutput(true);
  pc.SetStandardOutput([&](const uint8_t* bytes, size_t count) {
    if (endedByTheKeyAsked && closingLines) {
      closingLines(bytes, count);
    }
  });
  if (options.keyAtStep) {
    PressKeyAtColumnStep(pc, *options.keyAtStep, [&] {
      // True only if no key was pressed before, so closing lines are passed on only when this key
      // ended the run.
      endedByTheKeyAsked = !keyPressed;
      keyPressed = true;
      return endedByTheKeyAsked;
    });
  }
  pc.SetRetraceObserver([&](const Screen& screen) {
    result.lastRetrace = screen.retrace;
    if (done || screen.retrace < options.fromRetrace) {
      return;
    }
    if (!writer.Write(screen)) {
      result.writeFailed = true;
      // Read before anything else can change errno.
      result.writeError = errno;
      done = true;
    } else {
      ++result.recorded;
      if (progress) {
        progress(result.recorded, expected);
      }
      done = options.retraces && result.recorded == *options.retraces;
    }
    if (done && !keyPressed) {
      // Enough recorded: a key lets the advert wind down and end.
      pc.PressAndRelease(scan::kSpace);
      keyPressed = true;
    }
  });

  ActiveMachine active(pc);
  RunAdvert();
  if (!done) {
    // The observer is still installed, so these retraces are recorded too.
    pc.Idle(kTextScreenRetraces);
  }
  return result;
}
