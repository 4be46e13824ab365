#include "frontends/record/output_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "frontends/process/signal_actions.h"

namespace {

// The one partial file being written, for the signal handler: a fixed
// buffer, since the handler may only make async-signal-safe calls.
char partialPath[PATH_MAX];
volatile sig_atomic_t partialPathSet = 0;

void OnStopSignal(int number) {
  if (partialPathSet != 0) {
    unlink(partialPath);
  }
  ActAsByDefault(number);
}

void ForgetPartialFile() {
  SignalsHeld held(kStopSignals);
  partialPathSet = 0;
}

}  // namespace

std::string RefusalToWrite(const std::string& path, bool force) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    return "";
  }
  if (!S_ISREG(st.st_mode)) {
    return path +
           " is not a regular file, and only those are replaced (- writes to standard output)";
  }
  if (!force) {
    return path + " exists: give --force to overwrite it";
  }
  return "";
}

void RemovePartialFilesOnSignals() {
  InstallStopHandler(OnStopSignal, 0, true);
}

OutputFile::~OutputFile() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    unlink(temporary_.c_str());
    ForgetPartialFile();
  }
}

bool OutputFile::Open() {
  temporary_ = path_ + ".partial-XXXXXX";
  if (temporary_.size() >= sizeof partialPath) {
    errno = ENAMETOOLONG;
    return false;
  }
  // The partial file's name and the file itself come into being together.
  SignalsHeld held(kStopSignals);
  const int fd = mkstemp(temporary_.data());
  if (fd < 0) {
    return false;
  }
  std::memcpy(partialPath, temporary_.c_str(), temporary_.size() + 1);
  partialPathSet = 1;
  fchmod(fd, 0644);
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr) {
    const int error = errno;
    close(fd);
    unlink(temporary_.c_str());
    partialPathSet = 0;
    errno = error;
    return false;
  }
  return true;
}

bool OutputFile::Commit() {
  bool done = std::fclose(stream_) == 0;
  stream_ = nullptr;
  done = done && rename(temporary_.c_str(), path_.c_str()) == 0;
  const int error = errno;
  if (!done) {
    unlink(temporary_.c_str());
  }
  ForgetPartialFile();
  errno = error;
  return done;
}
