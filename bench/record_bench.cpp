// record-bench: how fast advert-record writes each format.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/bench_arguments.h"
#include "frontends/record/frame_writer.h"
#include "frontends/record/png_writer.h"
#include "frontends/record/recorder.h"

namespace {

// Times whole recordings into /dev/null, one row for each format. The BENCHMARK_CAPTURE lines each
// bind WholeRun to a format, and the library decides how many times its loop runs. Each round
// makes a new writer, records the advert and finishes the writer, so a format's opening and
// closing work counts in its time too.
constexpr char kHelp[] =
    "usage: record-bench [--benchmark_filter=REGEX] [--benchmark_OPTION=VALUE...]\n"
    "\n"
    "How fast advert-record writes the whole run (start-up, one full pass of\n"
    "1,904 column steps, fade-out: 2,032 retraces) to /dev/null, per format:\n"
    "raw, a PNG per retrace, y4m and gif. Each row is Google Benchmark's: the\n"
    "time of one whole run, then the counters: \"fps\" is retraces written a\n"
    "second, and \"x real time\" how many times faster than the advert's own\n"
    "70.086 retraces a second. The library's --benchmark_ options apply (its\n"
    "--benchmark_list_tests=true lists the runs without running them).\n";
// The lower message's 238 characters times the 8 columns of a glyph: one pass of ScrollUntilKey's
// outer loop.
constexpr uint64_t kWholePass = 1904;
constexpr double kRetracesPerSecond = 70.086;

// A PNG file for every retrace.
class PngPerFrame final : public FrameWriter {
 public:
  explicit PngPerFrame(std::FILE* out) : png_(out, false) {}
  bool Write(const Screen& s) override { return png_.Write(s); }
  bool Finish() override { return png_.Finish(); }

 private:
  PngWriter png_;
};

void WholeRun(benchmark::State& state, OutputFormat format) {
  RecordOptions options;
  options.format = format;
  options.keyAtStep = kWholePass;
  std::FILE* null = std::fopen("/dev/null", "wb");
  uint64_t retraces = 0;
  for (auto _ : state) {
    // A new writer for every round, since Finish ends the output of the one before. PNG does not
    // go through MakeFrameWriter here, so that this row writes a picture at every retrace.
    std::unique_ptr<FrameWriter> writer = format == OutputFormat::kPng
                                              ? std::make_unique<PngPerFrame>(null)
                                              : MakeFrameWriter(options, null);
    retraces += RecordAdvert(options, *writer, nullptr).recorded;
    writer->Finish();
  }
  std::fclose(null);
  // The retraces are summed over all rounds, and kIsRate divides the sum by the time measured. One
  // round of 2,032 retraces in half a second gives an fps of 4,064, and about 58 times real time.
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(retraces), benchmark::Counter::kIsRate);
  state.counters["x real time"] = benchmark::Counter(
      static_cast<double>(retraces) / kRetracesPerSecond, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(WholeRun, raw, OutputFormat::kRaw)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, png_per_frame, OutputFormat::kPng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, y4m, OutputFormat::kY4m)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, gif, OutputFormat::kGif)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (bench::AnswerHelp(argc, argv, kHelp)) {
    return 0;
  }
  // Takes the options it knows out of argv, so whatever is left is refused below. --help is
  // answered before this, or the library would print its own text.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return bench::kBadArguments;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
