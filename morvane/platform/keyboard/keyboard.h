// The local keyboard, as DOS standard input without echo gives it.
//
// read_byte() yields one byte: an ordinary key is its code page 437 byte; an
// extended key (function keys, cursor keys, Alt-letters) is a 0 byte followed
// by its scan code (named in scan below) on the next read. Only the local keyboard can produce an
// extended key. Nothing here blocks: the waits of the toolkit sleep in
// EventWait until a key may be there.
#pragma once

#include <deque>
#include <string_view>

namespace morvane::platform {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool key_waiting() = 0;
  // Only called when key_waiting() is true.
  virtual int read_byte() = 0;
  // The byte read_byte() would give next, left in place. Only called when
  // key_waiting() is true.
  virtual int peek_byte() = 0;
  // A descriptor to poll for keys, or -1 when there is none (headless).
  virtual int poll_descriptor() const { return -1; }
  // The next look (key_waiting()) asks the device itself, unless a wait has
  // watched it since the last look and found nothing: bytes of the caller's
  // line are read next, and a key that came before them goes first. A
  // keyboard whose every look asks its source does nothing here.
  virtual void look_afresh() {}
};

// The PC's scan codes of the extended keys the sysop's keyboard gives.
namespace scan {
// Alt with a letter: the scan code of the letter's key, by the rows of the
// keyboard.
inline constexpr int kAltQ = 16;
inline constexpr int kAltW = 17;
inline constexpr int kAltE = 18;
inline constexpr int kAltR = 19;
inline constexpr int kAltT = 20;
inline constexpr int kAltY = 21;
inline constexpr int kAltU = 22;
inline constexpr int kAltI = 23;
inline constexpr int kAltO = 24;
inline constexpr int kAltP = 25;
inline constexpr int kAltA = 30;
inline constexpr int kAltS = 31;
inline constexpr int kAltD = 32;
inline constexpr int kAltF = 33;
inline constexpr int kAltG = 34;
inline constexpr int kAltH = 35;
inline constexpr int kAltJ = 36;
inline constexpr int kAltK = 37;
inline constexpr int kAltL = 38;
inline constexpr int kAltZ = 44;
inline constexpr int kAltX = 45;
inline constexpr int kAltC = 46;
inline constexpr int kAltV = 47;
inline constexpr int kAltB = 48;
inline constexpr int kAltN = 49;
inline constexpr int kAltM = 50;
// The function keys, F1 to F10 one after the other.
inline constexpr int kF1 = 59;
inline constexpr int kF2 = 60;
inline constexpr int kF3 = 61;
inline constexpr int kF4 = 62;
inline constexpr int kF5 = 63;
inline constexpr int kF6 = 64;
inline constexpr int kF7 = 65;
inline constexpr int kF8 = 66;
inline constexpr int kF9 = 67;
inline constexpr int kF10 = 68;
// The cursor keys.
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPgUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPgDn = 81;
}  // namespace scan

}  // namespace morvane::platform
