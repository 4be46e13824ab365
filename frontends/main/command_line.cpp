#include "frontends/main/command_line.h"

#include "frontends/process/long_options.h"

const char* AdvertUsage() {
  return "usage: advert [--window | --terminal | --telnet [--proxy-protocol]]\n"
         "              [--colours palette|direct|256|16]\n"
         "\n"
         "Shows the advert until a key is pressed, then writes its two closing\n"
         "lines to standard output. It runs in a window where there is a display\n"
         "(DISPLAY or WAYLAND_DISPLAY), otherwise in the terminal it was started\n"
         "from, over SSH too; with neither it says so and exits with code 1.\n"
         "\n"
         "  --window           in a window, or not at all\n"
         "  --terminal         in the terminal, even where there is a display\n"
         "  --telnet           for one caller over telnet, the connection on standard\n"
         "                     input and output (from inetd or systemd's socket\n"
         "                     activation); a line on standard error for the log\n"
         "  --proxy-protocol   with --telnet, the connection from a load balancer that\n"
         "                     names the caller in a PROXY protocol header (v1 or\n"
         "                     v2); one without a valid header is refused\n"
         "  --colours MODE     in the terminal: palette redefines the terminal's\n"
         "                     palette as the VGA's changes (right only where the\n"
         "                     terminal repaints what it shows), direct sends\n"
         "                     24-bit colours, 256 and 16 the nearest of that many;\n"
         "                     by default what the terminal answers it can show\n"
         "  --help             show this and exit\n"
         "  --version          show the version and exit\n"
         "\n"
         "Exit codes: 0 done, 1 nowhere to show it (or the display went away), 2 a\n"
         "mistake in the command line, 255 Ctrl-C while the closing lines were being\n"
         "written.\n";
}

std::optional<AdvertOptions> ParseAdvertOptions(const std::vector<std::string>& args,
                                                std::string& error) {
  AdvertOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const OptionWord word = SplitOptionWord(args[i]);
    const std::string& a = word.name;
    const bool takesValue = a == "--colours" || a == "--colors";
    const bool flag = a == "--help" || a == "-h" || a == "--version" || a == "--window" ||
                      a == "--terminal" || a == "--telnet" || a == "--proxy-protocol";
    if (word.value && flag) {
      error = a + " takes no value";
      return std::nullopt;
    }
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--proxy-protocol") {
      o.proxyProtocol = true;
    } else if (a == "--window" || a == "--terminal" || a == "--telnet") {
      const FrontEnd f = a == "--window"     ? FrontEnd::kWindow
                         : a == "--terminal" ? FrontEnd::kTerminal
                                             : FrontEnd::kTelnet;
      if (o.forced && *o.forced != f) {
        error = "--window, --terminal and --telnet ask for different things: give one";
        return std::nullopt;
      }
      o.forced = f;
    } else if (takesValue) {
      const std::optional<std::string> v = OptionValue(word, args, i);
      if (!v) {
        error = a + " needs a value: palette, direct, 256 or 16";
        return std::nullopt;
      }
      if (*v == "palette") {
        o.colors = ColorMode::kPalette;
      } else if (*v == "direct") {
        o.colors = ColorMode::kDirect;
      } else if (*v == "256") {
        o.colors = ColorMode::kCube256;
      } else if (*v == "16") {
        o.colors = ColorMode::kBasic16;
      } else {
        error = "unknown colours '" + *v + "': palette, direct, 256 or 16";
        return std::nullopt;
      }
    } else {
      error = "unknown argument '" + a + "'";
      return std::nullopt;
    }
  }
  if (o.proxyProtocol && o.forced != FrontEnd::kTelnet) {
    error = "--proxy-protocol is for --telnet";
    return std::nullopt;
  }
  if (o.colors && o.forced == FrontEnd::kWindow) {
    error = "--colours is for the terminal, not the window";
    return std::nullopt;
  }
  return o;
}

FrontEnd ChooseFrontEnd(std::optional<FrontEnd> forced, bool displayNamed, bool onTerminal) {
  if (forced) {
    return *forced;
  }
  if (displayNamed) {
    return FrontEnd::kWindow;
  }
  return onTerminal ? FrontEnd::kTerminal : FrontEnd::kNone;
}
