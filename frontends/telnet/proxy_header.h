// The header a TCP load balancer puts before a caller's bytes to say who
// the caller is (the PROXY protocol, version 1 in text and version 2 in
// binary, as HAProxy's send-proxy and send-proxy-v2 send it). What comes
// over the network is read as bytes only: the header read so far goes in,
// and out comes how many bytes the header has at least (so that reading
// no more than that never takes the caller's own bytes after it), the
// caller it names, or why it is refused.

#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/telnet/caller_address.h"

// A version 1 header is one line of at most this many bytes, CR LF included.
constexpr size_t kLongestProxyLine = 107;
// A version 2 header is its signature, version and command, family and
// length, then that many bytes of addresses and extensions.
constexpr size_t kProxyBinaryFixedPart = 16;
// The balancer sends the header as the connection's first bytes, at once.
constexpr std::chrono::seconds kProxyHeaderLimit{5};

enum class ProxyHeaderState { kIncomplete, kComplete, kRefused };

struct ProxyHeader {
  ProxyHeaderState state = ProxyHeaderState::kIncomplete;
  // kIncomplete: the header has at least this many bytes in all;
  // kComplete: it had this many.
  size_t length = 0;
  // kComplete: the caller the header names; nothing where it names none
  // (the balancer's own connections, such as its health checks): then the
  // connection's own far end is the caller.
  std::optional<CallerAddress> caller;
  // kRefused: why, for the log.
  std::string refusal;
};

// What the connection's first bytes, `received`, hold. Bytes after the
// header are not looked at.
ProxyHeader ReadProxyHeader(std::string_view received);
