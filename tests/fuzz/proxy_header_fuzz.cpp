// Arbitrary first bytes of a connection from a load balancer, read as the
// advert reads them, a piece at a time and never more than the header is
// known to have: the header never crashes the reader, it is bounded, it
// says the same however the bytes come, and no read takes a byte past it.
//
// The input: one byte of the pieces' largest size, then the bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontends/telnet/proxy_header.h"
#include "fuzz_input.h"

namespace {

// Version 2's length field is two bytes.
constexpr size_t kLongestBinaryHeader = kProxyBinaryFixedPart + 65535;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  const size_t piece = std::max<size_t>(1, data[0]);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const ProxyHeader whole = ReadProxyHeader(bytes);
  const size_t bound = !bytes.empty() && bytes[0] == 'P' ? kLongestProxyLine : kLongestBinaryHeader;

  std::string received;
  ProxyHeader read = ReadProxyHeader(received);
  while (read.state == ProxyHeaderState::kIncomplete && received.size() < bytes.size()) {
    MustHold(read.length > received.size(), "an incomplete header asks for more");
    MustHold(read.length <= bound, "an incomplete header is bounded");
    const size_t take =
        std::min({piece, read.length - received.size(), bytes.size() - received.size()});
    received += bytes.substr(received.size(), take);
    read = ReadProxyHeader(received);
  }
  MustHold(read.state == whole.state, "the same verdict in pieces as whole");
  if (read.state == ProxyHeaderState::kComplete) {
    MustHold(read.length == received.size(), "nothing read past the header");
    MustHold(read.length == whole.length && read.caller == whole.caller,
             "the same header in pieces as whole");
    MustHold(read.length <= bound, "a header is bounded");
    if (read.caller) {
      MustHold(!read.caller->host.empty(), "a caller has an address");
      MustHold(read.caller->port >= 0 && read.caller->port <= 65535, "a caller's port is a port");
    }
  }
  if (read.state == ProxyHeaderState::kRefused) {
    MustHold(!read.refusal.empty(), "a refusal says why");
  }
  return 0;
}
