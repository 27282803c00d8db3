// The key decoder: bytes typed at a terminal to the keys DOS would give.
//
// A terminal sends the sysop's special keys as escape sequences; DOS gives
// them as extended keys, a 0 byte followed by the key's scan code (named in
// scan, keyboard.h). The decoder turns one into the other:
//
//   F1-F10     ESC O P..S, ESC [ 11~..15~, 17~..21~, ESC [ [ A..E   kF1..kF10
//   Home       ESC [ H, ESC O H, ESC [ 1~, ESC [ 7~                 kHome
//   Up         ESC [ A, ESC O A                                     kUp
//   PgUp       ESC [ 5~                                             kPgUp
//   Left       ESC [ D, ESC O D                                     kLeft
//   Right      ESC [ C, ESC O C                                     kRight
//   End        ESC [ F, ESC O F, ESC [ 4~, ESC [ 8~                 kEnd
//   Down       ESC [ B, ESC O B                                     kDown
//   PgDn       ESC [ 6~                                             kPgDn
//   Alt-letter ESC followed by the letter (either case)             kAltA..kAltZ
//
// Modifier parameters (ESC [ 1 ; 5 A, ESC [ 5 ; 3 ~) are accepted and the
// modifier is left out: Ctrl-Up is Up. Ordinary keys: Enter (CR or LF) gives
// 13, Backspace (127 or 8) gives 8, UTF-8 becomes code page 437 (a character
// it lacks is dropped: the sysop typed no '?'), other bytes pass as they are;
// a NUL is dropped (DOS would take it for the start of an extended key).
//
// A lone Esc is told from the start of a sequence by time: when nothing has
// followed it for kEscapeTimeoutMs on the clock's monotonic count, it is the
// Esc key (byte 27); an unfinished sequence that times out is dropped, except
// ESC O alone, which is Alt-O. A sequence the table does not know is dropped
// whole, and so is one longer than kMaxSequenceLength bytes (everything up to
// its final byte). The decoder works the same whatever pieces its input comes
// in: only the time between bytes matters, never how they were split.
#pragma once

#include <cstdint>
#include <deque>

#include "morvane/platform/bytes.h"
#include "morvane/platform/clock.h"
#include "morvane/platform/cp437.h"
#include "morvane/platform/keyboard/keyboard.h"

namespace morvane::platform {

class KeyDecoder {
 public:
  static constexpr int kEscapeTimeoutMs = 50;
  // Bytes after the ESC of one sequence, parameters and final byte included.
  static constexpr int kMaxSequenceLength = 16;

  explicit KeyDecoder(Clock& clock) : clock_(clock) {}

  // Takes bytes typed at the terminal, now.
  void feed(BytesView bytes);
  // Settles a pending Esc or sequence whose time is up.
  void check_timeout();
  // DOS key bytes ready to be read, oldest first (after check_timeout()).
  bool key_waiting();
  int read_byte();
  int peek_byte() const { return keys_.front(); }
  // Bytes already decoded and not yet read (no time-out is settled).
  bool keys_buffered() const { return !keys_.empty(); }
  // Milliseconds until a pending Esc or sequence times out: -1 when none is
  // pending, 0 when its time is already up.
  int ms_until_escape_timeout();

  // Drops everything pending and decoded.
  void clear();

 private:
  enum class State : std::uint8_t {
    Ground,         // ordinary keys
    Escape,         // after ESC
    Csi,            // after ESC [
    LinuxFunction,  // after ESC [ [ (the Linux console's F1-F5)
    Ss3,            // after ESC O
    Discard,        // an over-long or broken sequence, up to its final byte
  };

  void step(std::uint8_t byte);
  void ground(std::uint8_t byte);
  void escape(std::uint8_t byte);
  void sequence(std::uint8_t byte);
  void linux_function(std::uint8_t byte);
  void discard(std::uint8_t byte);
  void dispatch(std::uint8_t final_byte);
  void start_sequence(State state);
  void extended(int scan_code);

  Clock& clock_;
  State state_ = State::Ground;
  std::int64_t last_byte_ms_ = 0;
  int length_ = 0;  // bytes of the current sequence after ESC
  // Parameters of ESC [ / ESC O: up to four numbers; a sequence with more,
  // with a larger number, or with a private or intermediate byte is unknown.
  static constexpr int kMaxParameters = 4;
  static constexpr int kMaxParameterValue = 9999;
  int parameters_[kMaxParameters] = {};
  int parameter_count_ = 0;
  bool unknown_ = false;
  Utf8ToCp437 utf8_{Utf8ToCp437::Missing::kDropped};
  std::deque<std::uint8_t> keys_;
};

}  // namespace morvane::platform
