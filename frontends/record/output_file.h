// The files advert-record writes. Each is written first where no one sees
// it: where the file system allows, as an unnamed file in the folder it is
// to go to (O_TMPFILE), which nothing can leave behind, not even SIGKILL;
// elsewhere under a temporary name beside its final one, which the stop
// signals remove. It gets its name only once complete, so that a failed
// or interrupted recording never leaves half a file, and only a regular
// file is ever replaced. A file is made as any program makes one, with
// mode 0666 less the umask; one that replaces another is never more open
// than the file it replaces.

#pragma once

#include <cstdio>
#include <string>

#include "frontends/process/result.h"

// Whether a path may be written; a failure of the person's when it may
// not, saying why: it exists and `force` was not given, or it is something
// other than a regular file (a directory, a FIFO, a device, a symbolic
// link), which is never replaced.
Outcome MayWrite(const std::string& path, bool force);

// Whether two paths name one file: the same device and inode where both
// exist, else the same name in the same folder once its symbolic links
// and dots are resolved. False when a folder cannot be resolved, which
// the writing finds.
bool NameOneFile(const std::string& a, const std::string& b);

// Removes the named files being written, for a handler of SIGINT, SIGTERM
// and SIGHUP before it ends the program as they would have, installed
// before any OutputFile is opened. Async-signal-safe.
void RemovePartialFiles();

class OutputFile {
 public:
  // `replace`: whether a file of that name, there when it is committed,
  // may be replaced (--force).
  OutputFile(std::string path, bool replace) : path_(std::move(path)), replace_(replace) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Each step that cannot be done fails as "cannot write PATH: why".

  // Creates the file, unseen.
  Outcome Open();
  std::FILE* Stream() const { return stream_; }
  // Writes out all that was written to Stream(). Done for every file
  // before any is committed.
  Outcome Finish();
  // Gives the finished file its name; when it cannot, nothing is left
  // behind.
  Outcome Commit();

 private:
  // "cannot write PATH: why", why being errno's.
  Failure CannotWrite() const;
  // Steps whose errno says why they failed.
  bool Flushed();
  bool GiveName();
  bool NameUnnamedFile(bool& linkedAtPath);
  bool NoMoreOpenThanReplaced();
  void Discard();

  std::string path_;
  bool replace_;
  bool unnamed_ = false;   // an O_TMPFILE file, until it is linked in
  std::string temporary_;  // else its temporary name
  int slot_ = -1;          // its place in what the stop signals remove
  std::FILE* stream_ = nullptr;
};
