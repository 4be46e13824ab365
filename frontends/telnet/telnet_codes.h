// The bytes of the telnet protocol this server speaks: the commands of
// RFC 854 and the options it negotiates.

#pragma once

#include <cstdint>

namespace telnet {

// Commands: each follows the byte IAC ("interpret as command").
constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;  // a subnegotiation begins
constexpr uint8_t kGoAhead = 249;
constexpr uint8_t kEraseLine = 248;
constexpr uint8_t kEraseCharacter = 247;
constexpr uint8_t kAreYouThere = 246;
constexpr uint8_t kAbortOutput = 245;
constexpr uint8_t kInterruptProcess = 244;
constexpr uint8_t kBreak = 243;
constexpr uint8_t kDataMark = 242;
constexpr uint8_t kNop = 241;
constexpr uint8_t kSe = 240;  // a subnegotiation ends

// Options.
constexpr uint8_t kBinary = 0;           // RFC 856
constexpr uint8_t kEcho = 1;             // RFC 857
constexpr uint8_t kSuppressGoAhead = 3;  // RFC 858
constexpr uint8_t kTerminalType = 24;    // RFC 1091
constexpr uint8_t kWindowSize = 31;      // NAWS, RFC 1073

// The terminal type's subnegotiation: the server says SEND, the client IS.
constexpr uint8_t kTerminalTypeIs = 0;
constexpr uint8_t kTerminalTypeSend = 1;

}  // namespace telnet
