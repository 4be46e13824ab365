// The PC keyboard's keys by the make code it sends for each (scan code
// set 1), named for the key on a US keyboard. A release sends the same code
// with its top bit set; the emulated keyboard carries that as a flag, so
// only the make codes are named.
//
// The enhanced keyboard's grey keys send E0h and then the code of the key
// they double, so their names stand for the same numbers; a table of keys
// says `extended` beside them.

#pragma once

#include <cstdint>

namespace scan {

constexpr uint8_t kEscape = 0x01;
constexpr uint8_t k1 = 0x02;
constexpr uint8_t k2 = 0x03;
constexpr uint8_t k3 = 0x04;
constexpr uint8_t k4 = 0x05;
constexpr uint8_t k5 = 0x06;
constexpr uint8_t k6 = 0x07;
constexpr uint8_t k7 = 0x08;
constexpr uint8_t k8 = 0x09;
constexpr uint8_t k9 = 0x0A;
constexpr uint8_t k0 = 0x0B;
constexpr uint8_t kMinus = 0x0C;
constexpr uint8_t kEquals = 0x0D;
constexpr uint8_t kBackspace = 0x0E;
constexpr uint8_t kTab = 0x0F;
constexpr uint8_t kQ = 0x10;
constexpr uint8_t kW = 0x11;
constexpr uint8_t kE = 0x12;
constexpr uint8_t kR = 0x13;
constexpr uint8_t kT = 0x14;
constexpr uint8_t kY = 0x15;
constexpr uint8_t kU = 0x16;
constexpr uint8_t kI = 0x17;
constexpr uint8_t kO = 0x18;
constexpr uint8_t kP = 0x19;
constexpr uint8_t kLeftBracket = 0x1A;
constexpr uint8_t kRightBracket = 0x1B;
constexpr uint8_t kEnter = 0x1C;
constexpr uint8_t kCtrl = 0x1D;  // the left one
constexpr uint8_t kA = 0x1E;
constexpr uint8_t kS = 0x1F;
constexpr uint8_t kD = 0x20;
constexpr uint8_t kF = 0x21;
constexpr uint8_t kG = 0x22;
constexpr uint8_t kH = 0x23;
constexpr uint8_t kJ = 0x24;
constexpr uint8_t kK = 0x25;
constexpr uint8_t kL = 0x26;
constexpr uint8_t kSemicolon = 0x27;
constexpr uint8_t kApostrophe = 0x28;
constexpr uint8_t kBackquote = 0x29;
constexpr uint8_t kLeftShift = 0x2A;
constexpr uint8_t kBackslash = 0x2B;
constexpr uint8_t kZ = 0x2C;
constexpr uint8_t kX = 0x2D;
constexpr uint8_t kC = 0x2E;
constexpr uint8_t kV = 0x2F;
constexpr uint8_t kB = 0x30;
constexpr uint8_t kN = 0x31;
constexpr uint8_t kM = 0x32;
constexpr uint8_t kComma = 0x33;
constexpr uint8_t kPeriod = 0x34;
constexpr uint8_t kSlash = 0x35;
constexpr uint8_t kRightShift = 0x36;
constexpr uint8_t kKeypadAsterisk = 0x37;
constexpr uint8_t kAlt = 0x38;  // the left one
constexpr uint8_t kSpace = 0x39;
constexpr uint8_t kCapsLock = 0x3A;
constexpr uint8_t kF1 = 0x3B;
constexpr uint8_t kF2 = 0x3C;
constexpr uint8_t kF3 = 0x3D;
constexpr uint8_t kF4 = 0x3E;
constexpr uint8_t kF5 = 0x3F;
constexpr uint8_t kF6 = 0x40;
constexpr uint8_t kF7 = 0x41;
constexpr uint8_t kF8 = 0x42;
constexpr uint8_t kF9 = 0x43;
constexpr uint8_t kF10 = 0x44;
constexpr uint8_t kNumLock = 0x45;
constexpr uint8_t kScrollLock = 0x46;
constexpr uint8_t kKeypad7 = 0x47;
constexpr uint8_t kKeypad8 = 0x48;
constexpr uint8_t kKeypad9 = 0x49;
constexpr uint8_t kKeypadMinus = 0x4A;
constexpr uint8_t kKeypad4 = 0x4B;
constexpr uint8_t kKeypad5 = 0x4C;
constexpr uint8_t kKeypad6 = 0x4D;
constexpr uint8_t kKeypadPlus = 0x4E;
constexpr uint8_t kKeypad1 = 0x4F;
constexpr uint8_t kKeypad2 = 0x50;
constexpr uint8_t kKeypad3 = 0x51;
constexpr uint8_t kKeypad0 = 0x52;
constexpr uint8_t kKeypadDot = 0x53;
// Alt+Print Screen: the keyboard sends this instead of Print Screen's code.
constexpr uint8_t kSysRq = 0x54;
// The 102-key keyboard's extra key beside the left Shift; a US keyboard
// has none.
constexpr uint8_t kNonUsBackslash = 0x56;
constexpr uint8_t kF11 = 0x57;
constexpr uint8_t kF12 = 0x58;

// Grey keys, sent after E0h.
constexpr uint8_t kKeypadEnter = kEnter;
constexpr uint8_t kRightCtrl = kCtrl;
constexpr uint8_t kKeypadSlash = kSlash;
constexpr uint8_t kPrintScreen = kKeypadAsterisk;
constexpr uint8_t kRightAlt = kAlt;
constexpr uint8_t kBreak = kScrollLock;  // Ctrl+Pause
constexpr uint8_t kHome = kKeypad7;
constexpr uint8_t kUp = kKeypad8;
constexpr uint8_t kPageUp = kKeypad9;
constexpr uint8_t kLeft = kKeypad4;
constexpr uint8_t kRight = kKeypad6;
constexpr uint8_t kEnd = kKeypad1;
constexpr uint8_t kDown = kKeypad2;
constexpr uint8_t kPageDown = kKeypad3;
constexpr uint8_t kInsert = kKeypad0;
constexpr uint8_t kDelete = kKeypadDot;
// The keys a 104-key keyboard adds, with no twin of their own.
constexpr uint8_t kLeftMeta = 0x5B;
constexpr uint8_t kRightMeta = 0x5C;
constexpr uint8_t kMenu = 0x5D;

// Pause sends E1 1D 45, Num Lock's code behind another prefix; the
// emulated keyboard hands it in as Num Lock's code, extended.
constexpr uint8_t kPause = kNumLock;

}  // namespace scan
