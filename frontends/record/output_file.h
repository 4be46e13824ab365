// The files advert-record writes. Each is written first where no one sees
// it: where the file system allows, as an unnamed file in the folder it is
// to go to (O_TMPFILE), which nothing can leave behind, not even SIGKILL;
// elsewhere under a temporary name beside its final one, which the stop
// signals remove. It gets its name only once complete, so that a failed
// or interrupted recording never leaves half a file, and only a regular
// file is ever replaced.

#pragma once

#include <cstdio>
#include <string>

// Why a path may not be written, or empty when it may: it exists and
// `force` was not given, or it is something other than a regular file (a
// directory, a FIFO, a device, a symbolic link), which is never replaced.
std::string RefusalToWrite(const std::string& path, bool force);

// Whether two paths name one file: the same device and inode where both
// exist, else the same name in the same folder once its symbolic links
// and dots are resolved. False when a folder cannot be resolved, which
// the writing finds.
bool NameOneFile(const std::string& a, const std::string& b);

// Makes SIGINT, SIGTERM and SIGHUP remove the named files being written
// before they end the program as they would have. Called once, before any
// OutputFile is opened.
void RemovePartialFilesOnSignals();

class OutputFile {
 public:
  // `replace`: whether a file of that name, there when it is committed,
  // may be replaced (--force).
  OutputFile(std::string path, bool replace) : path_(std::move(path)), replace_(replace) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file, unseen; false, with errno set, if it cannot.
  bool Open();
  std::FILE* Stream() const { return stream_; }
  // Writes out all that was written to Stream(); false, with errno set,
  // if it cannot. Done for every file before any is committed.
  bool Finish();
  // Gives the finished file its name; false, with errno set, if it could
  // not, and then nothing is left behind.
  bool Commit();

 private:
  bool NameUnnamedFile(bool& linkedAtPath);
  void Discard();

  std::string path_;
  bool replace_;
  bool unnamed_ = false;   // an O_TMPFILE file, until it is linked in
  std::string temporary_;  // else its temporary name
  int slot_ = -1;          // its place in what the stop signals remove
  std::FILE* stream_ = nullptr;
};
