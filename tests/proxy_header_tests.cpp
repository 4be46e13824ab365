/*
 * Checks how a caller is named, first from a socket address and then from the PROXY protocol
 * header that a balancer sends ahead of the caller's own bytes. One table feeds whole, cut and
 * malformed headers of versions 1 and 2 to the reader and compares its state, length, caller or
 * refusal. The last test grows a header a byte at a time and holds the reader to the promise a
 * connection relies on: the length it gives for an incomplete header never reaches past that
 * header's end.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstring>
#include <string>

#include "frontends/telnet/caller_address.h"
#include "frontends/telnet/proxy_header.h"

using namespace std::string_literals;

// For a failure that names the caller it got.
void PrintTo(const CallerAddress& caller, std::ostream* out) {
  *out << Describe(caller);
}

namespace {

// Needs the s suffix: the signature has a NUL as its fifth byte, and a plain literal turned into a
// string would end there. With it the signature is 12 bytes long.
const std::string kSignature = "\r\n\r\n\0\r\nQUIT\n"s;

// A version 2 header: version and command, family, then `body` with its
// length before it.
std::string Binary(uint8_t versionCommand, uint8_t family, const std::string& body,
                   int length = -1) {
  // A negative length means the body's true size. Giving one lets a header announce more than it
  // carries, as the row with 65535 does over a body of 12 bytes.
  const int n = length < 0 ? static_cast<int>(body.size()) : length;
  // The length goes high byte first, so 12 becomes 00 0C. Signature, two single bytes and length
  // make 16 bytes before the body, which is why the IPv4 header is 28 bytes long and the IPv6 one
  // 52.
  return kSignature + char(versionCommand) + char(family) + char(n >> 8) + char(n & 0xFF) + body;
}

// 203.0.113.7 port 50211 to 192.0.2.1 port 23.
const std::string kIpv4Body = "\xcb\x00\x71\x07\xc0\x00\x02\x01\xc4\x23\x00\x17"s;
// 2001:db8::7 port 50211 to 2001:db8::1 port 23.
const std::string kIpv6Body =
    "\x20\x01\x0d\xb8\0\0\0\0\0\0\0\0\0\0\0\x07"s
    "\x20\x01\x0d\xb8\0\0\0\0\0\0\0\0\0\0\0\x01"s
    "\xc4\x23\x00\x17"s;
// ::ffff:203.0.113.7, as a balancer listening on IPv6 too may name a
// caller on IPv4.
const std::string kMappedBody =
    "\0\0\0\0\0\0\0\0\0\0\xff\xff\xcb\x00\x71\x07"s
    "\0\0\0\0\0\0\0\0\0\0\xff\xff\xc0\x00\x02\x01"s
    "\xc4\x23\x00\x17"s;

// The port is the number in host order: the bytes C4 23 in the bodies above are 196 * 256 + 35 =
// 50211. The mapped IPv6 body must give this same caller, not one written with ::ffff:.
const CallerAddress kCaller4{"203.0.113.7", 50211};
const CallerAddress kCaller6{"2001:db8::7", 50211};

}  // namespace

TEST(CallerAddress, IsNamedAsPeopleWriteIt) {
  struct Case {
    const char* name;
    sockaddr_storage address;
    // Empty where the address is of a family that has no address and port to name, as for the
    // local socket.
    std::optional<CallerAddress> named;
  } cases[] = {
      {"IPv4", {}, CallerAddress{"203.0.113.7", 50211}},
      {"IPv4 at a socket on IPv6 too", {}, CallerAddress{"203.0.113.7", 50211}},
      {"IPv6", {}, CallerAddress{"2001:db8::7", 50211}},
      {"a local socket", {}, std::nullopt},
  };
  // The addresses are filled in after the table is built, because each family lays out the same
  // storage differently. The indices here must follow the order of the rows: a row put in before
  // these would shift them.
  auto& v4 = reinterpret_cast<sockaddr_in&>(cases[0].address);
  v4.sin_family = AF_INET;
  // Socket addresses hold the port in network byte order, so the test converts it as the system
  // would.
  v4.sin_port = htons(50211);
  // The bodies begin with the caller's address, already in network order, so its first 4 bytes can
  // be copied as they are; the IPv6 bodies give 16 in the same way.
  std::memcpy(&v4.sin_addr, kIpv4Body.data(), 4);
  auto& mapped = reinterpret_cast<sockaddr_in6&>(cases[1].address);
  mapped.sin6_family = AF_INET6;
  mapped.sin6_port = htons(50211);
  std::memcpy(&mapped.sin6_addr, kMappedBody.data(), 16);
  auto& v6 = reinterpret_cast<sockaddr_in6&>(cases[2].address);
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(50211);
  std::memcpy(&v6.sin6_addr, kIpv6Body.data(), 16);
  cases[3].address.ss_family = AF_UNIX;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CallerAddressOf(c.address), c.named);
  }
  EXPECT_EQ(Describe(kCaller4), "203.0.113.7 port 50211");
}

TEST(ProxyHeader, NamesTheCallerOrRefusesTheConnection) {
  const std::string longest =
      "PROXY UNKNOWN ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff "
      "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff 65535 65535\r\n";
  const std::string longestTcp6 = "PROXY TCP6" + longest.substr(13);
  // Guards the rows built from this line: if it were not exactly at the limit, the rows said to be
  // one byte too long would test something else. The limit counts the CR LF too, so 106 bytes with
  // no CR yet are already refused: the ending would bring them to 108.
  ASSERT_EQ(longest.size(), kLongestProxyLine);
  struct Case {
    const char* name;
    // A std::string, so that a NUL can stand inside the bytes; a literal with one needs the s
    // suffix to keep what follows it.
    std::string received;
    ProxyHeaderState state;
    // For kIncomplete, the least the whole header can still measure. With nothing received that is
    // 15, the size of "PROXY UNKNOWN" and its CR LF. A version 1 line cut after 34 bytes gives 36,
    // since CR LF must follow. Version 2 gives 16 until its length field is in, then 16 plus the
    // announced length.
    size_t length;                        // kComplete: the header's
    // A complete header may name nobody, as UNKNOWN and LOCAL do: that is nullopt and still
    // kComplete, not a refusal. Port 0 is different, a caller named with that port.
    std::optional<CallerAddress> caller;  // kComplete
    const char* refusal;                  // kRefused: part of why
  } cases[] = {
      {"v1 TCP4", "PROXY TCP4 203.0.113.7 192.0.2.1 50211 23\r\n", ProxyHeaderState::kComplete, 43,
       kCaller4, ""},
      {"v1 TCP4, the caller's bytes after it", "PROXY TCP4 203.0.113.7 192.0.2.1 50211 23\r\nx\xff",
       ProxyHeaderState::kComplete, 43, kCaller4, ""},
      {"v1 TCP6", "PROXY TCP6 2001:db8::7 2001:db8::1 50211 23\r\n", ProxyHeaderState::kComplete,
       45, kCaller6, ""},
      {"v1 TCP6 naming a caller on IPv4", "PROXY TCP6 ::ffff:203.0.113.7 ::1 50211 23\r\n",
       ProxyHeaderState::kComplete, 44, kCaller4, ""},
      {"v1 at its longest", longest, ProxyHeaderState::kComplete, kLongestProxyLine, std::nullopt,
       ""},
      {"v1 TCP6 at its longest", longestTcp6, ProxyHeaderState::kComplete, kLongestProxyLine - 3,
       CallerAddress{"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", 65535}, ""},
      {"v1 UNKNOWN", "PROXY UNKNOWN\r\n", ProxyHeaderState::kComplete, 15, std::nullopt, ""},
      {"v1 UNKNOWN with addresses", "PROXY UNKNOWN ::1 ::1 1 2\r\n", ProxyHeaderState::kComplete,
       27, std::nullopt, ""},
      {"v1 port 0", "PROXY TCP4 203.0.113.7 192.0.2.1 0 23\r\n", ProxyHeaderState::kComplete, 39,
       CallerAddress{"203.0.113.7", 0}, ""},
      {"v2 PROXY IPv4", Binary(0x21, 0x11, kIpv4Body), ProxyHeaderState::kComplete, 28, kCaller4,
       ""},
      {"v2 PROXY IPv6", Binary(0x21, 0x21, kIpv6Body), ProxyHeaderState::kComplete, 52, kCaller6,
       ""},
      {"v2 PROXY IPv6 naming a caller on IPv4", Binary(0x21, 0x21, kMappedBody),
       ProxyHeaderState::kComplete, 52, kCaller4, ""},
      {"v2 PROXY IPv4 with extensions passed over", Binary(0x21, 0x11, kIpv4Body + "\x04\0\x01z"s),
       ProxyHeaderState::kComplete, 32, kCaller4, ""},
      {"v2 PROXY unspecified", Binary(0x21, 0x00, ""), ProxyHeaderState::kComplete, 16,
       std::nullopt, ""},
      {"v2 LOCAL, the balancer's health check", Binary(0x20, 0x00, ""), ProxyHeaderState::kComplete,
       16, std::nullopt, ""},
      {"v2 LOCAL with addresses, not read", Binary(0x20, 0x11, kIpv4Body),
       ProxyHeaderState::kComplete, 28, std::nullopt, ""},

      {"nothing yet", "", ProxyHeaderState::kIncomplete, 15, {}, ""},
      {"v1 cut after PROX", "PROX", ProxyHeaderState::kIncomplete, 15, {}, ""},
      {"v1 cut in its addresses",
       "PROXY TCP4 203.0.113.7 192.0.2.1 5",
       ProxyHeaderState::kIncomplete,
       36,
       {},
       ""},
      {"v1 cut before its LF",
       "PROXY TCP4 203.0.113.7 192.0.2.1 50211 23\r",
       ProxyHeaderState::kIncomplete,
       43,
       {},
       ""},
      {"v2 cut in its signature",
       kSignature.substr(0, 5),
       ProxyHeaderState::kIncomplete,
       16,
       {},
       ""},
      {"v2 cut before its length",
       Binary(0x21, 0x11, kIpv4Body).substr(0, 14),
       ProxyHeaderState::kIncomplete,
       16,
       {},
       ""},
      {"v2 cut in its addresses",
       Binary(0x21, 0x11, kIpv4Body).substr(0, 20),
       ProxyHeaderState::kIncomplete,
       28,
       {},
       ""},
      {"v2 announcing 65535 bytes",
       Binary(0x21, 0x11, kIpv4Body, 65535),
       ProxyHeaderState::kIncomplete,
       16 + 65535,
       {},
       ""},

      {"a telnet caller's own bytes",
       "\xff\xfb\x18",
       ProxyHeaderState::kRefused,
       0,
       {},
       "no PROXY protocol header"},
      {"a person typing",
       "hello\r\n",
       ProxyHeaderState::kRefused,
       0,
       {},
       "no PROXY protocol header"},
      {"v1 in small letters",
       "proxy TCP4 203.0.113.7 192.0.2.1 50211 23\r\n",
       ProxyHeaderState::kRefused,
       0,
       {},
       "no PROXY protocol header"},
      {"v2 with a wrong signature",
       "\r\n\r\n\0\r\nQUIZ\n\x21\x11\0\x0c"s + kIpv4Body,
       ProxyHeaderState::kRefused,
       0,
       {},
       "no PROXY protocol header"},
      {"v1 one byte too long, no CR",
       std::string(kLongestProxyLine - 1, 'x').replace(0, 6, "PROXY "),
       ProxyHeaderState::kRefused,
       0,
       {},
       "longer than 107 bytes"},
      {"v1 one byte too long",
       longest.substr(0, kLongestProxyLine - 2) + "5\r\n",
       ProxyHeaderState::kRefused,
       0,
       {},
       "longer than 107 bytes"},
      {"v1 with a CR alone",
       "PROXY TCP4 203.0.113.7\r192.0.2.1 50211 23\r\n",
       ProxyHeaderState::kRefused,
       0,
       {},
       "a CR alone"},
      {"v1 with a NUL in an address",
       "PROXY TCP4 203.0.113.7\0x 192.0.2.1 50211 23\r\n"s,
       ProxyHeaderState::kRefused,
       0,
       {},
       "control character"},
      {"v1 with UDP",
       "PROXY UDP4 203.0.113.7 192.0.2.1 50211 23\r\n",
       ProxyHeaderState::kRefused,
       0,
       {},
       "neither TCP4, TCP6 nor UNKNOWN"},
      {"v1 without a protocol",
       "PROXY \r\n",
       ProxyHeaderState::kRefused,
       0,
       {},
       "neither TCP4, TCP6 nor UNKNOWN"},
      {"v1 without ports",
       "PROXY TCP4 203.0.113.7 192.0.2.1\r\n",
       ProxyHeaderState::kRefused,
       0,
       {},
       "two addresses and ports"},
      {"v1 with two spaces",
       "PROXY TCP4  203.0.113.7 192.0.2.1 50211 23\r\n",
       ProxyHeaderState::kRefused,
       0,
       {},
       "two addresses and ports"},
      {"v1 TCP4 with an IPv6 address",
       "PROXY TCP4 2001:db8::7 192.0.2.1 50211 23\r\n",
       ProxyHeaderState::kRefused,
       0,
       {},
       "not IPv4"},
      {"v1 TCP4 with a name",
       "PROXY TCP4 board.example 192.0.2.1 50211 23\r\n",
       ProxyHeaderState::kRefused,
       0,
       {},
       "not IPv4"},
      {"v1 TCP6 with an IPv4 address",
       "PROXY TCP6 203.0.113.7 ::1 50211 23\r\n",
       ProxyHeaderState::kRefused,
       0,
       {},
       "not IPv6"},
      {"v1 port 65536",
       "PROXY TCP4 203.0.113.7 192.0.2.1 65536 23\r\n",
       ProxyHeaderState::kRefused,
       0,
       {},
       "0 to 65535"},
      {"v1 port with a leading zero",
       "PROXY TCP4 203.0.113.7 192.0.2.1 050211 23\r\n",
       ProxyHeaderState::kRefused,
       0,
       {},
       "0 to 65535"},
      {"v1 port negative",
       "PROXY TCP4 203.0.113.7 192.0.2.1 -1 23\r\n",
       ProxyHeaderState::kRefused,
       0,
       {},
       "0 to 65535"},
      {"v2 version 1",
       Binary(0x11, 0x11, kIpv4Body),
       ProxyHeaderState::kRefused,
       0,
       {},
       "of version 1"},
      {"v2 command 2",
       Binary(0x22, 0x11, kIpv4Body),
       ProxyHeaderState::kRefused,
       0,
       {},
       "command 2"},
      {"v2 over UDP",
       Binary(0x21, 0x12, kIpv4Body),
       ProxyHeaderState::kRefused,
       0,
       {},
       "other than TCP"},
      {"v2 over a local socket",
       Binary(0x21, 0x31, std::string(216, 'a')),
       ProxyHeaderState::kRefused,
       0,
       {},
       "other than TCP"},
      {"v2 IPv4 too short for its addresses",
       Binary(0x21, 0x11, kIpv4Body.substr(0, 11)),
       ProxyHeaderState::kRefused,
       0,
       {},
       "too short"},
      {"v2 IPv6 with room for IPv4 only",
       Binary(0x21, 0x21, kIpv4Body),
       ProxyHeaderState::kRefused,
       0,
       {},
       "too short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // What is received may run on past the header. In the row with the caller's bytes after it, 45
    // bytes come in and the length must still be 43, or the caller's first bytes would be lost
    // with the header.
    const ProxyHeader header = ReadProxyHeader(c.received);
    EXPECT_EQ(header.state, c.state);
    if (c.state == ProxyHeaderState::kRefused) {
      // Looks for a part of the reason only, so the wording around it may change without touching
      // the table.
      EXPECT_NE(header.refusal.find(c.refusal), std::string::npos) << header.refusal;
      // The length and caller of a refused header are left unchecked; the values in those rows are
      // fillers.
      continue;
    }
    EXPECT_EQ(header.length, c.length);
    if (c.state == ProxyHeaderState::kComplete) {
      EXPECT_EQ(header.caller, c.caller);
    }
  }
}

// Read as the connection gives it, no more than the header is known to
// have each time: every whole header is found so, byte for byte, however
// it is cut, and no read takes a byte of what follows it.
TEST(ProxyHeader, ReadingNoMoreThanItsLeastNeverReadsPastIt) {
  // Both versions, with and without addresses. The two shortest headers, 15 and 16 bytes, leave
  // the least room for a first request that is too large.
  const std::string headers[] = {"PROXY TCP4 203.0.113.7 192.0.2.1 50211 23\r\n",
                                 "PROXY UNKNOWN\r\n", Binary(0x21, 0x21, kIpv6Body),
                                 Binary(0x20, 0x00, "")};
  for (const std::string& whole : headers) {
    SCOPED_TRACE(whole);
    std::string received;
    for (;;) {
      const ProxyHeader header = ReadProxyHeader(received);
      ASSERT_NE(header.state, ProxyHeaderState::kRefused) << header.refusal;
      if (header.state == ProxyHeaderState::kComplete) {
        // Complete must come with the last byte and not before it, or the rest of the header would
        // be taken for the caller's typing.
        EXPECT_EQ(received, whole);
        break;
      }
      // An incomplete header must ask for more than is already there; otherwise a connection
      // reading up to this length would read nothing and wait without end.
      ASSERT_GT(header.length, received.size());
      // Asking for more than the whole header would take bytes that belong to the caller. Together
      // with the check above, this also keeps the index below inside the header.
      ASSERT_LE(header.length, whole.size());
      received += whole[received.size()];  // a byte at a time, the slowest connection
    }
  }
}
