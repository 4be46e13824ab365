// The files advert-record writes: each is written beside its final name
// and moved there only once complete, so that a failed or interrupted
// recording never leaves half a file, and only a regular file is ever
// replaced.

#pragma once

#include <cstdio>
#include <string>

// Why a path may not be written, or empty when it may: it exists and
// `force` was not given, or it is something other than a regular file (a
// directory, a FIFO, a device, a symbolic link), which is never replaced.
std::string RefusalToWrite(const std::string& path, bool force);

// Makes SIGINT, SIGTERM and SIGHUP remove the file being written before
// they end the program as they would have. Called once, before any
// OutputFile is opened.
void RemovePartialFilesOnSignals();

class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the partial file; false, with errno set, if it cannot.
  bool Open();
  std::FILE* Stream() const { return stream_; }
  // Moves the finished file to its name; false, with errno set, if it
  // could not be completed, and then nothing is left behind.
  bool Commit();

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
};
