// The advert for one of a board's callers over telnet, inetd-style: the
// connection on standard input and output, one process per caller, the
// accepting done by inetd or systemd's socket activation.

#pragma once

#include <optional>

#include "frontends/cells/color_mode.h"

// Negotiates the session, asks the caller's terminal what it is, shows the
// advert with the caller's keys until one ends it (or the caller goes, or
// a stop signal), writes the closing lines and closes the connection; one
// line on standard error says how it went. Returns 0, or 1 with a message
// when standard input and output cannot be used. Called after
// InstallSignalHandlers (frontends/live/signals.h). `colors` forces a
// colouring; otherwise it is chosen from what the caller's terminal says.
// With `proxyProtocol` the connection comes from a load balancer, which
// names the caller in a PROXY protocol header first (proxy_header.h); a
// connection without a valid one is closed, with its line in the log.
int RunAdvertForCaller(std::optional<ColorMode> colors, bool proxyProtocol);
