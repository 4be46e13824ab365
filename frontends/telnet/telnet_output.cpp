#include "frontends/telnet/telnet_output.h"

#include "frontends/telnet/telnet_codes.h"

void AppendTelnetData(std::string_view data, bool binary, std::string& out) {
  // The picture is most of what goes out and rarely holds either byte, so
  // the runs between them are copied whole.
  const char iac = static_cast<char>(telnet::kIac);
  const auto next = [&](size_t from) {
    return binary ? data.find(iac, from) : data.find_first_of("\xff\r", from);
  };
  size_t start = 0;
  for (size_t i = next(0); i != std::string_view::npos; i = next(start)) {
    out.append(data, start, i + 1 - start);
    if (data[i] == iac) {
      out += iac;
    } else if (i + 1 == data.size() || data[i + 1] != '\n') {
      out += '\0';
    }
    start = i + 1;
  }
  out.append(data, start);
}
