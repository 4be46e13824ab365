// A caller's address as the log names it: the host as people write it and
// the port. A caller on IPv4 reaching a socket that listens on IPv6 too
// (systemd's ListenStream=23 does) arrives as an IPv4-mapped IPv6 address;
// it is the IPv4 caller it stands for, and is named so.

#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>

struct CallerAddress {
  std::string host;  // "203.0.113.7", "2001:db8::7"
  int port = 0;
  bool operator==(const CallerAddress&) const = default;
};

CallerAddress Ipv4Caller(const uint8_t (&address)[4], int port);
CallerAddress Ipv6Caller(const uint8_t (&address)[16], int port);

// The far end of a socket as getpeername gives it; nothing for a family
// that is neither IPv4 nor IPv6.
std::optional<CallerAddress> CallerAddressOf(const sockaddr_storage& address);

// "203.0.113.7 port 50211".
std::string Describe(const CallerAddress& caller);
