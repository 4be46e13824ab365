#include "frontends/record/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "frontends/process/shown_text.h"
#include "frontends/process/signal_actions.h"

namespace {

// The named files being written, for the signal handler: fixed buffers,
// since the handler may only make async-signal-safe calls. The recording
// and its closing lines are written at once.
constexpr int kFilesAtOnce = 2;
char partialPaths[kFilesAtOnce][PATH_MAX];
volatile sig_atomic_t partialPathSet[kFilesAtOnce] = {};
// What open(2) is given for a new file, the umask then taking its part.
constexpr mode_t kCreatedMode = 0666;
constexpr mode_t kPermissionBits = 0777;

mode_t CreatedModeUnderUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return kCreatedMode & ~mask;
}

// Claims a slot for `path`; -1, with errno set, when there is none or the
// path does not fit. Called with the stop signals held.
int RememberPartialFile(const std::string& path) {
  if (path.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  for (int i = 0; i < kFilesAtOnce; ++i) {
    if (partialPathSet[i] == 0) {
      std::memcpy(partialPaths[i], path.c_str(), path.size() + 1);
      partialPathSet[i] = 1;
      return i;
    }
  }
  errno = EMFILE;
  return -1;
}

void ForgetPartialFile(int& slot) {
  if (slot >= 0) {
    SignalsHeld held(kStopSignals);
    partialPathSet[slot] = 0;
    slot = -1;
  }
}

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// The folder resolved and the name in it; empty when the folder cannot be
// resolved.
std::string ResolvedName(const std::string& path) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::canonical(FolderOf(path), error);
  const std::filesystem::path name = std::filesystem::path(path).filename();
  if (error || name.empty()) {
    return "";
  }
  return (folder / name).string();
}

// `from` renamed to `to`, without replacing a file at `to` unless
// `replace`.
bool Rename(const char* from, const char* to, bool replace) {
  if (replace) {
    return rename(from, to) == 0;
  }
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return false;
  }
  // A file system that cannot promise not to replace: link and unlink do
  // the same where links are allowed.
  if (link(from, to) == 0) {
    unlink(from);
    return true;
  }
  return errno != EPERM && errno != ENOTSUP ? false : rename(from, to) == 0;
}

}  // namespace

Outcome MayWrite(const std::string& path, bool force) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    return Done{};
  }
  if (!S_ISREG(st.st_mode)) {
    return UsageFailure(
        ShownText(path) +
        " is not a regular file, and only those are replaced (- writes to standard output)");
  }
  if (!force) {
    return UsageFailure(ShownText(path) + " exists: give --force to overwrite it");
  }
  return Done{};
}

bool NameOneFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  const std::string resolved = ResolvedName(a);
  return !resolved.empty() && resolved == ResolvedName(b);
}

void RemovePartialFiles() {
  for (int i = 0; i < kFilesAtOnce; ++i) {
    if (partialPathSet[i] != 0) {
      unlink(partialPaths[i]);
    }
  }
}

OutputFile::~OutputFile() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    Discard();
  }
}

void OutputFile::Discard() {
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
  }
  ForgetPartialFile(slot_);
}

Failure OutputFile::CannotWrite() const {
  return ErrnoFailure("cannot write " + ShownText(path_));
}

Outcome OutputFile::Open() {
  // An unnamed file is given its name through /proc: without it, it could
  // never be.
  int fd = access("/proc/self/fd", X_OK) == 0
               ? open(FolderOf(path_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kCreatedMode)
               : -1;
  if (fd >= 0) {
    unnamed_ = true;
  } else {
    // No unnamed files here (an older kernel, a file system without
    // them): the partial file's name and the file itself come into being
    // together, with the stop signals held.
    temporary_ = path_ + ".partial-XXXXXX";
    SignalsHeld held(kStopSignals);
    slot_ = RememberPartialFile(temporary_);
    if (slot_ < 0) {
      temporary_.clear();
      return CannotWrite();
    }
    fd = mkstemp(temporary_.data());
    if (fd < 0) {
      const Failure failure = CannotWrite();
      temporary_.clear();
      partialPathSet[slot_] = 0;
      slot_ = -1;
      return failure;
    }
    std::memcpy(partialPaths[slot_], temporary_.c_str(), temporary_.size() + 1);
    // mkstemp makes it 0600 whatever the umask: as open(2) would have.
    if (fchmod(fd, CreatedModeUnderUmask()) != 0) {
      const Failure failure = CannotWrite();
      close(fd);
      Discard();
      return failure;
    }
  }
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr) {
    const Failure failure = CannotWrite();
    close(fd);
    Discard();
    return failure;
  }
  return Done{};
}

bool OutputFile::Flushed() {
  return std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
}

Outcome OutputFile::Finish() {
  if (!Flushed()) {
    return CannotWrite();
  }
  return Done{};
}

bool OutputFile::NoMoreOpenThanReplaced() {
  struct stat replaced {};
  struct stat made {};
  if (lstat(path_.c_str(), &replaced) != 0 || !S_ISREG(replaced.st_mode)) {
    return true;  // nothing to replace, or what the naming refuses
  }
  if (fstat(fileno(stream_), &made) != 0) {
    return false;
  }
  const mode_t narrowed = made.st_mode & replaced.st_mode & kPermissionBits;
  return narrowed == (made.st_mode & kPermissionBits) || fchmod(fileno(stream_), narrowed) == 0;
}

bool OutputFile::NameUnnamedFile(bool& linkedAtPath) {
  const std::string self = "/proc/self/fd/" + std::to_string(fileno(stream_));
  // Straight to its name where nothing is there: nothing is replaced, and
  // nothing half done is ever seen.
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    linkedAtPath = true;
    return true;
  }
  if (errno != EEXIST || !replace_ || !NoMoreOpenThanReplaced()) {
    return false;
  }
  // Replacing takes a name of its own first, for as long as a rename.
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = path_ + ".partial-XXXXXX";
    SignalsHeld held(kStopSignals);
    const int probe = mkstemp(name.data());
    if (probe < 0) {
      return false;
    }
    close(probe);
    unlink(name.c_str());
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary_ = name;
      slot_ = RememberPartialFile(temporary_);
      return true;
    }
    if (errno != EEXIST) {
      return false;
    }
  }
  errno = EEXIST;
  return false;
}

Outcome OutputFile::Commit() {
  if (!GiveName()) {
    return CannotWrite();
  }
  return Done{};
}

bool OutputFile::GiveName() {
  bool done = Flushed() && (!replace_ || NoMoreOpenThanReplaced());
  bool linkedAtPath = false;
  if (done && unnamed_) {
    done = NameUnnamedFile(linkedAtPath);
  }
  int error = errno;
  if (std::fclose(stream_) != 0 && done) {
    error = errno;
    done = false;
    if (linkedAtPath) {
      unlink(path_.c_str());
    }
  }
  stream_ = nullptr;
  if (done && !temporary_.empty()) {
    done = Rename(temporary_.c_str(), path_.c_str(), replace_);
    error = errno;
  }
  if (done) {
    temporary_.clear();  // it is the file's name now
  }
  Discard();
  errno = error;
  return done;
}
