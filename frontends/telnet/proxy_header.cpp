/*
 * Reads the first bytes of a connection as a PROXY protocol header of either version, doing no
 * input of its own. ReadProxyHeader tells the versions apart by signature and, once the signature
 * is whole, hands over to ReadLine or ReadBinary; each result is built by Refused, Incomplete or
 * Complete. Nothing is kept between calls, so each call needs everything received so far, from the
 * first byte on. A malformed header is refused as soon as the bytes at hand show it.
 */
#include "frontends/telnet/proxy_header.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::string_view kLineSignature = "PROXY ";
// The length is given because the fifth byte is NUL: without it the view would end after four
// bytes.
constexpr std::string_view kBinarySignature{"\r\n\r\n\0\r\nQUIT\n", 12};
// The shortest header of either version: "PROXY UNKNOWN\r\n".
constexpr size_t kShortestHeader = 15;

// Version 2's thirteenth byte: the version in the high half, the command
// in the low one; its fourteenth: the address family and the transport.
constexpr uint8_t kBinaryVersion = 0x2;
constexpr uint8_t kCommandLocal = 0x0;
constexpr uint8_t kCommandProxy = 0x1;
constexpr uint8_t kUnspecified = 0x00;
constexpr uint8_t kTcpOverIpv4 = 0x11;
constexpr uint8_t kTcpOverIpv6 = 0x21;
// The addresses each carries: source, destination, source port, destination port.
constexpr size_t kIpv4Addresses = 4 + 4 + 2 + 2;
constexpr size_t kIpv6Addresses = 16 + 16 + 2 + 2;

constexpr uint16_t kLargestPort = 65535;
constexpr size_t kLongestPort = 5;

ProxyHeader Refused(std::string why) {
  ProxyHeader header;
  header.state = ProxyHeaderState::kRefused;
  header.refusal = std::move(why);
  return header;
}

// The state stays at its default, kIncomplete. Each atLeast passed here is more than the bytes
// already received, so the reading loop always has at least one byte to ask for.
ProxyHeader Incomplete(size_t atLeast) {
  ProxyHeader header;
  header.length = atLeast;
  return header;
}

ProxyHeader Complete(size_t length, std::optional<CallerAddress> caller) {
  ProxyHeader header;
  header.state = ProxyHeaderState::kComplete;
  header.length = length;
  header.caller = std::move(caller);
  return header;
}

// Compares only as many bytes as both have, so a signature still arriving counts as a match; an
// empty `received` matches any signature.
bool BeginsLike(std::string_view received, std::string_view signature) {
  const size_t n = std::min(received.size(), signature.size());
  return received.substr(0, n) == signature.substr(0, n);
}

// Takes plain decimal only: "0" is a port, "023" and "+23" are not. The length check also bounds
// the sum at 99999, so it cannot overflow before the range is tested.
std::optional<int> PortOf(std::string_view text) {
  if (text.empty() || text.size() > kLongestPort || (text.size() > 1 && text[0] == '0')) {
    return std::nullopt;
  }
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    port = port * 10 + (c - '0');
  }
  if (port > kLargestPort) {
    return std::nullopt;
  }
  return port;
}

// Each single space separates, so two in a row give an empty word and change the count. The words
// are views into `line` and last only as long as its bytes.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  for (size_t at = 0;;) {
    const size_t space = line.find(' ', at);
    // For the last word `space` is npos, and substr cuts the huge count down to what is left.
    words.push_back(line.substr(at, space - at));
    if (space == std::string_view::npos) {
      return words;
    }
    at = space + 1;
  }
}

// "PROXY TCP4 203.0.113.7 192.0.2.1 50211 23": the source is the caller.
ProxyHeader ReadLine(std::string_view received) {
  // The line ends at its first CR, which has the LF after it.
  const size_t cr = received.substr(0, kLongestProxyLine - 1).find('\r');
  if (cr == std::string_view::npos) {
    // The search covers 106 bytes, as the CR may be the 106th at the latest, with the LF as the
    // 107th. With 106 bytes and no CR among them the line is already too long.
    if (received.size() >= kLongestProxyLine - 1) {
      return Refused("a PROXY protocol header longer than " + std::to_string(kLongestProxyLine) +
                     " bytes");
    }
    // At least CR LF is still to come: 20 bytes without a CR mean a header of 22 or more.
    return Incomplete(std::max(received.size() + 2, kShortestHeader));
  }
  if (cr + 1 == received.size()) {
    return Incomplete(cr + 2);
  }
  if (received[cr + 1] != '\n') {
    return Refused("a PROXY protocol header with a CR alone in it");
  }
  // This keeps NUL out of the words too; c_str() below would end an address there and hide what
  // follows it.
  if (!std::all_of(received.begin(), received.begin() + cr,
                   [](char c) { return c >= ' ' && c <= '~'; })) {
    return Refused("a PROXY protocol header with a control character in it");
  }
  const size_t length = cr + 2;
  const std::vector<std::string_view> words = Words(received.substr(0, cr));
  const std::string_view protocol = words.size() > 1 ? words[1] : std::string_view();
  if (protocol == "UNKNOWN") {
    // What follows is the balancer's business.
    return Complete(length, std::nullopt);
  }
  if (protocol != "TCP4" && protocol != "TCP6") {
    return Refused("a PROXY protocol header for neither TCP4, TCP6 nor UNKNOWN");
  }
  const bool v6 = protocol == "TCP6";
  // The six are PROXY, the protocol, two addresses and two ports.
  if (words.size() != 6) {
    return Refused("a PROXY protocol header without its two addresses and ports");
  }
  uint8_t source[16], destination[16];
  const int family = v6 ? AF_INET6 : AF_INET;
  // inet_pton wants them NUL-terminated; a word is shorter than the line.
  const std::string sourceText(words[2]), destinationText(words[3]);
  if (inet_pton(family, sourceText.c_str(), source) != 1 ||
      inet_pton(family, destinationText.c_str(), destination) != 1) {
    return Refused(std::string("a PROXY protocol header with an address that is not ") +
                   (v6 ? "IPv6" : "IPv4"));
  }
  // The destination's port must be valid as well, though only the source is passed on.
  const std::optional<int> sourcePort = PortOf(words[4]), destinationPort = PortOf(words[5]);
  if (!sourcePort || !destinationPort) {
    return Refused("a PROXY protocol header with a port that is not 0 to 65535");
  }
  if (v6) {
    uint8_t bytes[16];
    std::memcpy(bytes, source, sizeof bytes);
    return Complete(length, Ipv6Caller(bytes, *sourcePort));
  }
  const uint8_t bytes[4] = {source[0], source[1], source[2], source[3]};
  return Complete(length, Ipv4Caller(bytes, *sourcePort));
}

// Network order, high byte first: 0xC4 0x23 is 196 * 256 + 35 = 50211. It reads the header's
// length field too.
int PortAt(const uint8_t* bytes) {
  return bytes[0] << 8 | bytes[1];
}

// The signature, version and command, family, length, then the addresses
// in network order and perhaps extensions, which are passed over.
ProxyHeader ReadBinary(std::string_view received) {
  if (received.size() < kProxyBinaryFixedPart) {
    return Incomplete(kProxyBinaryFixedPart);
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(received.data());
  const uint8_t version = bytes[12] >> 4, command = bytes[12] & 0x0F, family = bytes[13];
  // The length field counts extensions as well as addresses, so the whole may reach 16 + 65535
  // bytes.
  const size_t length = kProxyBinaryFixedPart + PortAt(bytes + 14);
  if (version != kBinaryVersion) {
    return Refused("a PROXY protocol header of version " + std::to_string(version));
  }
  if (command != kCommandLocal && command != kCommandProxy) {
    return Refused("a PROXY protocol header with command " + std::to_string(command));
  }
  // LOCAL is the balancer's own connection: what it carries is not read.
  const bool proxied = command == kCommandProxy;
  if (proxied && family != kUnspecified && family != kTcpOverIpv4 && family != kTcpOverIpv6) {
    return Refused("a PROXY protocol header for a transport other than TCP over IPv4 or IPv6");
  }
  const size_t addresses = !proxied                 ? 0
                           : family == kTcpOverIpv4 ? kIpv4Addresses
                           : family == kTcpOverIpv6 ? kIpv6Addresses
                                                    : 0;
  // Judged by the announced length, before waiting for the rest: TCP over IPv4 with 11 bytes
  // announced gives 27, less than the 28 needed. Together with the size check after it, this keeps
  // the reads below within `received`.
  if (length < kProxyBinaryFixedPart + addresses) {
    return Refused("a PROXY protocol header too short for its addresses");
  }
  if (received.size() < length) {
    return Incomplete(length);
  }
  const uint8_t* at = bytes + kProxyBinaryFixedPart;
  if (proxied && family == kTcpOverIpv4) {
    const uint8_t source[4] = {at[0], at[1], at[2], at[3]};
    // The source port follows two addresses of 4 bytes; for IPv6, two of 16.
    return Complete(length, Ipv4Caller(source, PortAt(at + 8)));
  }
  if (proxied && family == kTcpOverIpv6) {
    uint8_t source[16];
    std::memcpy(source, at, sizeof source);
    return Complete(length, Ipv6Caller(source, PortAt(at + 32)));
  }
  return Complete(length, std::nullopt);
}

}  // namespace

ProxyHeader ReadProxyHeader(std::string_view received) {
  // Empty input would match both signatures, so it is answered first, with the shorter minimum.
  if (received.empty()) {
    return Incomplete(kShortestHeader);
  }
  if (BeginsLike(received, kLineSignature)) {
    return received.size() < kLineSignature.size() ? Incomplete(kShortestHeader)
                                                   : ReadLine(received);
  }
  if (BeginsLike(received, kBinarySignature)) {
    return received.size() < kBinarySignature.size() ? Incomplete(kProxyBinaryFixedPart)
                                                     : ReadBinary(received);
  }
  return Refused("no PROXY protocol header");
}
