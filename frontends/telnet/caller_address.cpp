/*
 * Turns socket addresses into host text and a port. CallerAddressOf copies the address bytes out
 * by family and hands them to the matching function, and Ipv6Caller passes mapped addresses on to
 * Ipv4Caller, so one caller reads the same by either route.
 */
#include "frontends/telnet/caller_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace {

// ::ffff:0:0/96, where IPv6 sockets put the callers on IPv4.
constexpr uint8_t kMappedIpv4Prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

}  // namespace

CallerAddress Ipv4Caller(const uint8_t (&address)[4], int port) {
  // Starts empty, so a failed conversion leaves an empty host rather than stray bytes.
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, address, text, sizeof text);
  return {text, port};
}

CallerAddress Ipv6Caller(const uint8_t (&address)[16], int port) {
  if (std::memcmp(address, kMappedIpv4Prefix, sizeof kMappedIpv4Prefix) == 0) {
    const uint8_t v4[4] = {address[12], address[13], address[14], address[15]};
    return Ipv4Caller(v4, port);
  }
  char text[INET6_ADDRSTRLEN] = "";
  inet_ntop(AF_INET6, address, text, sizeof text);
  return {text, port};
}

std::optional<CallerAddress> CallerAddressOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    uint8_t bytes[4];
    std::memcpy(bytes, &v4.sin_addr, sizeof bytes);
    // Ports arrive in network byte order: bytes C4h 23h are 50211.
    return Ipv4Caller(bytes, ntohs(v4.sin_port));
  }
  if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    uint8_t bytes[16];
    std::memcpy(bytes, &v6.sin6_addr, sizeof bytes);
    return Ipv6Caller(bytes, ntohs(v6.sin6_port));
  }
  return std::nullopt;
}

std::string Describe(const CallerAddress& caller) {
  return caller.host + " port " + std::to_string(caller.port);
}
