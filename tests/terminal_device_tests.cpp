#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "frontends/cells/terminal_questions.h"
#include "frontends/keys/terminal_input.h"
#include "frontends/terminal/terminal_device.h"

namespace {

// Long enough never to end a wait that the test means to see through.
constexpr int kPatienceMs = 5000;

// What the asking process found, as one line through a pipe.
struct Found {
  int cellWidth = 0, cellHeight = 0;
  bool answered = false;
  std::string version;
};

// The terminal's side of a pty whose other side a child process asks on,
// as the advert does on its standard input and output.
class AskedTerminal {
 public:
  // Starts the child: a session of its own on the pty, `columns` x `rows`
  // and no size in pixels, where a terminal's window has yet to settle.
  AskedTerminal(unsigned short columns, unsigned short rows) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    const std::string slave = ptsname(master_);
    winsize size{rows, columns, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    child_ = fork();
    if (child_ == 0) {
      close(master_);
      close(pipeEnds[0]);
      Ask(slave, pipeEnds[1]);
    }
    close(pipeEnds[1]);
    found_ = pipeEnds[0];
  }

  ~AskedTerminal() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(master_);
    close(found_);
  }

  // Reads what the child sends until `last` has come; false if it did not
  // in time.
  bool ReadUntil(const std::string& last) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (sent_.find(last) == std::string::npos) {
      pollfd p{master_, POLLIN, 0};
      if (std::chrono::steady_clock::now() >= until || poll(&p, 1, 10) < 0) {
        return false;
      }
      char buffer[512];
      const ssize_t n = (p.revents & POLLIN) != 0 ? read(master_, buffer, sizeof buffer) : 0;
      if (n > 0) {
        sent_.append(buffer, static_cast<size_t>(n));
      }
    }
    return true;
  }

  // Waits until the child sleeps (in its wait for the answers, once the
  // questions are all out).
  bool Asleep() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (std::chrono::steady_clock::now() < until) {
      std::ifstream stat("/proc/" + std::to_string(child_) + "/stat");
      std::string line;
      std::getline(stat, line);
      const size_t name = line.rfind(')');
      if (name != std::string::npos && line.size() > name + 2 && line[name + 2] == 'S') {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // The window takes its size: SIGWINCH to the child, as the kernel sends
  // it to the terminal's foreground.
  void Resize(unsigned short columns, unsigned short rows, unsigned short width,
              unsigned short height) {
    winsize size{rows, columns, width, height};
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Whether the child has finished asking within `ms`.
  bool DoneWithin(int ms) {
    pollfd p{found_, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
  }

  void Answer(const std::string& bytes) {
    EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  Found Result() {
    std::string line;
    char buffer[256];
    ssize_t n;
    while ((n = read(found_, buffer, sizeof buffer)) > 0) {
      line.append(buffer, static_cast<size_t>(n));
    }
    Found found;
    int answered = 0;
    char version[128] = "";
    std::sscanf(line.c_str(), "%d %d %d %127s", &found.cellWidth, &found.cellHeight, &answered,
                version);
    found.answered = answered != 0;
    found.version = version;
    return found;
  }

 private:
  // The child: the advert's start on the pty, and what it found.
  [[noreturn]] static void Ask(const std::string& slave, int result) {
    setsid();
    const int tty = open(slave.c_str(), O_RDWR);  // the session's terminal
    if (tty < 0 || dup2(tty, STDIN_FILENO) < 0 || dup2(tty, STDOUT_FILENO) < 0) {
      _exit(2);
    }
    TerminalDevice terminal;
    if (!terminal.Open()) {
      _exit(3);
    }
    terminal.Enter();
    TerminalInput input;
    std::string keys;
    const TerminalAnswers answers = AskTerminal(terminal, input, kPatienceMs, false, keys);
    const std::string line = std::to_string(answers.cellWidth) + " " +
                             std::to_string(answers.cellHeight) + " " +
                             (answers.answered ? "1 " : "0 ") + answers.version + "\n";
    ssize_t ignored = write(result, line.data(), line.size());
    (void)ignored;
    _exit(0);
  }

  int master_ = -1;
  int found_ = -1;
  pid_t child_ = -1;
  std::string sent_;
};

// The terminal's window settles into its size (SIGWINCH) while the advert
// waits for the answers to its questions: they still count, the cell's
// size among them, though the pty had no size in pixels when it looked.
TEST(TerminalDeviceAsk, AnswersAfterAResizeStillCount) {
  AskedTerminal terminal(80, 24);
  ASSERT_TRUE(terminal.ReadUntil("\033[c")) << "the questions never came";
  ASSERT_TRUE(terminal.Asleep()) << "it never waited for the answers";
  terminal.Resize(160, 60, 800, 720);
  EXPECT_FALSE(terminal.DoneWithin(100)) << "the resize ended the wait for the answers";
  terminal.Answer("\033P>|Term(1)\033\\\033[6;12;5t\033[?62;4;22c");
  ASSERT_TRUE(terminal.DoneWithin(kPatienceMs));
  const Found found = terminal.Result();
  EXPECT_TRUE(found.answered);
  EXPECT_EQ(found.version, "Term(1)");
  EXPECT_EQ(found.cellWidth, 5);
  EXPECT_EQ(found.cellHeight, 12);
}

}  // namespace
