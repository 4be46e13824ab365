/*
 * Checks that TelnetLink opens on a connection handed to it as descriptors 0 and 1, as TCP with
 * Nagle's delay turned off and also as a Unix socket pair.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "frontends/telnet/telnet_link.h"

namespace {

// The advert's end of a loopback TCP connection, and the caller's.
struct Connection {
  // Stays -1 if any step of connecting fails, which the test asserts on.
  int ours = -1;
  int caller = -1;
};

Connection ConnectOnLoopback() {
  Connection c;
  const int listening = socket(AF_INET, SOCK_STREAM, 0);
  // The port is left 0, so the system picks a free one; getsockname below reads it back for
  // connect.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listening < 0 || bind(listening, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listening, 1) != 0 ||
      getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return c;
  }
  c.caller = socket(AF_INET, SOCK_STREAM, 0);
  // One thread can do both ends, since connect completes against the listen queue before accept is
  // called.
  if (connect(c.caller, reinterpret_cast<sockaddr*>(&address), length) == 0) {
    c.ours = accept(listening, nullptr, nullptr);
  }
  close(listening);
  return c;
}

// Descriptors 0 and 1 on `fd` while it lives, as inetd gives them, and the
// test's own back after.
class OnStandardDescriptors {
 public:
  // The initializers save the old descriptors before the body overwrites 0 and 1.
  explicit OnStandardDescriptors(int fd) : in_(dup(0)), out_(dup(1)) {
    dup2(fd, 0);
    dup2(fd, 1);
  }
  ~OnStandardDescriptors() {
    dup2(in_, 0);
    dup2(out_, 1);
    close(in_);
    close(out_);
  }

 private:
  int in_;
  int out_;
};

TEST(TelnetLink, PiecesOfAPictureAreNotHeldForTheCallersAcknowledgement) {
  const Connection c = ConnectOnLoopback();
  ASSERT_GE(c.ours, 0);
  {
    OnStandardDescriptors standard(c.ours);
    TelnetLink link;
    const Outcome opened = link.Open();
    ASSERT_TRUE(opened) << opened.failure().message;
    int noDelay = 0;
    socklen_t length = sizeof noDelay;
    // Asked of descriptor 1, which is the same socket as c.ours while the guard lives.
    ASSERT_EQ(getsockopt(1, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
    EXPECT_NE(noDelay, 0);
  }
  close(c.ours);
  close(c.caller);
}

TEST(TelnetLink, AConnectionThatIsNoTcpSocketOpensAsWell) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  {
    OnStandardDescriptors standard(fds[0]);
    TelnetLink link;
    const Outcome opened = link.Open();
    EXPECT_TRUE(opened) << opened.failure().message;
  }
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
