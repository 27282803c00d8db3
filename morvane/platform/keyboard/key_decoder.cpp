// The key decoder's state machine and its key tables.
//
// States are named in key_decoder.h. Every state but Ground belongs to an
// escape sequence in progress; in those, an ESC starts a new sequence, and a
// control byte or a byte of 128 and above cannot belong to any sequence, so
// the one in progress is dropped and the byte taken as an ordinary key.
#include "morvane/platform/keyboard/key_decoder.h"

#include <algorithm>

namespace morvane::platform {

namespace {

constexpr std::uint8_t kEsc = 0x1B;

// The PC scan code of each letter key, 'A' to 'Z', for the Alt-letters.
constexpr std::uint8_t kLetterScanCodes[26] = {
    scan::kAltA, scan::kAltB, scan::kAltC, scan::kAltD, scan::kAltE, scan::kAltF, scan::kAltG,
    scan::kAltH, scan::kAltI, scan::kAltJ, scan::kAltK, scan::kAltL, scan::kAltM, scan::kAltN,
    scan::kAltO, scan::kAltP, scan::kAltQ, scan::kAltR, scan::kAltS, scan::kAltT, scan::kAltU,
    scan::kAltV, scan::kAltW, scan::kAltX, scan::kAltY, scan::kAltZ,
};

struct LetterKey {
  std::uint8_t final_byte;
  std::uint8_t scan_code;
};

// Final letters of ESC [ (with no number, or 1 and a modifier) and of ESC O.
constexpr LetterKey kLetterKeys[] = {
    {'A', scan::kUp},   {'B', scan::kDown}, {'C', scan::kRight}, {'D', scan::kLeft},
    {'H', scan::kHome}, {'F', scan::kEnd},  {'P', scan::kF1},    {'Q', scan::kF2},
    {'R', scan::kF3},   {'S', scan::kF4},
};

struct NumberKey {
  int number;
  std::uint8_t scan_code;
};

// ESC [ number ~
constexpr NumberKey kTildeKeys[] = {
    {1, scan::kHome}, {7, scan::kHome}, {4, scan::kEnd}, {8, scan::kEnd},
    {5, scan::kPgUp}, {6, scan::kPgDn}, {11, scan::kF1}, {12, scan::kF2},
    {13, scan::kF3},  {14, scan::kF4},  {15, scan::kF5}, {17, scan::kF6},
    {18, scan::kF7},  {19, scan::kF8},  {20, scan::kF9}, {21, scan::kF10},
};

bool is_letter(std::uint8_t byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// A byte no sequence can hold: controls, DEL, and everything from 128 up.
bool breaks_sequence(std::uint8_t byte) {
  return byte < 0x20 || byte >= 0x7F;
}

bool is_final(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

void KeyDecoder::feed(BytesView bytes) {
  if (bytes.empty()) return;
  check_timeout();
  for (unsigned char byte : byte_values(bytes)) step(byte);
  last_byte_ms_ = clock_.monotonic_ms();
}

void KeyDecoder::check_timeout() {
  if (state_ == State::Ground) return;
  if (clock_.monotonic_ms() - last_byte_ms_ < kEscapeTimeoutMs) return;
  if (state_ == State::Escape) keys_.push_back(kEsc);  // the Esc key on its own
  if (state_ == State::Ss3 && length_ == 1) extended(scan::kAltO);
  state_ = State::Ground;
}

bool KeyDecoder::key_waiting() {
  check_timeout();
  return !keys_.empty();
}

int KeyDecoder::read_byte() {
  // Only called when a key is waiting; should it be called anyway, a 0 with
  // no scan code after it reads as an extended key that names no key.
  if (keys_.empty()) return 0;
  int byte = keys_.front();
  keys_.pop_front();
  return byte;
}

int KeyDecoder::ms_until_escape_timeout() {
  if (state_ == State::Ground) return -1;
  const std::int64_t left = last_byte_ms_ + kEscapeTimeoutMs - clock_.monotonic_ms();
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, kEscapeTimeoutMs));
}

void KeyDecoder::clear() {
  state_ = State::Ground;
  keys_.clear();
  utf8_ = Utf8ToCp437(Utf8ToCp437::Missing::kDropped);
}

void KeyDecoder::step(std::uint8_t byte) {
  switch (state_) {
    case State::Ground:
      // Everything typed outside a sequence passes the UTF-8 reader; it gives
      // ASCII bytes back as they are, and an ESC only as its last byte.
      for (char key : utf8_.feed(BytesView(reinterpret_cast<const char*>(&byte), 1)))
        ground(static_cast<std::uint8_t>(key));
      return;
    case State::Escape: escape(byte); return;
    case State::Csi:
    case State::Ss3:
    case State::LinuxFunction:
    case State::Discard: break;
  }
  if (byte == kEsc) {
    start_sequence(State::Escape);
    return;
  }
  if (breaks_sequence(byte)) {
    state_ = State::Ground;
    step(byte);
    return;
  }
  if (++length_ > kMaxSequenceLength) state_ = State::Discard;
  switch (state_) {
    case State::Csi:
    case State::Ss3: sequence(byte); break;
    case State::LinuxFunction: linux_function(byte); break;
    default: discard(byte); break;
  }
}

void KeyDecoder::ground(std::uint8_t byte) {
  switch (byte) {
    case 0x00:  // NUL: DOS would read it as the start of an extended key
      return;
    case kEsc: start_sequence(State::Escape); return;
    case '\r':
    case '\n':
      keys_.push_back('\r');  // Enter
      return;
    case 0x7F:
    case 0x08:
      keys_.push_back(0x08);  // Backspace
      return;
    default: keys_.push_back(byte);
  }
}

void KeyDecoder::escape(std::uint8_t byte) {
  if (byte == kEsc) {  // Esc twice: the first one was the Esc key
    keys_.push_back(kEsc);
    start_sequence(State::Escape);
    return;
  }
  if (breaks_sequence(byte)) {  // Esc, then Enter or the like: two keys
    keys_.push_back(kEsc);
    state_ = State::Ground;
    step(byte);
    return;
  }
  if (byte == '[') {
    start_sequence(State::Csi);
  } else if (byte == 'O') {
    start_sequence(State::Ss3);
  } else if (is_letter(byte)) {
    extended(kLetterScanCodes[(byte | 0x20) - 'a']);  // Alt-letter
    state_ = State::Ground;
  } else {
    state_ = State::Ground;  // Alt with a digit or a sign: no DOS key here
  }
}

void KeyDecoder::sequence(std::uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    if (parameter_count_ == 0) parameter_count_ = 1;
    int& value = parameters_[parameter_count_ - 1];
    value = value * 10 + (byte - '0');
    if (value > kMaxParameterValue) {
      unknown_ = true;
      value = 0;
    }
  } else if (byte == ';') {
    if (parameter_count_ == 0) parameter_count_ = 1;  // an empty first number
    if (parameter_count_ == kMaxParameters)
      unknown_ = true;
    else
      parameters_[parameter_count_++] = 0;
  } else if (byte == '[' && state_ == State::Csi && length_ == 2) {
    state_ = State::LinuxFunction;  // ESC [ [
  } else if (is_final(byte)) {
    dispatch(byte);
    state_ = State::Ground;
  } else {
    unknown_ = true;  // private markers < = > ?, sub-parameters, intermediates
  }
}

void KeyDecoder::linux_function(std::uint8_t byte) {
  if (byte >= 'A' && byte <= 'E') extended(scan::kF1 + (byte - 'A'));  // F1-F5
  state_ = State::Ground;
}

void KeyDecoder::discard(std::uint8_t byte) {
  if (is_final(byte)) state_ = State::Ground;
}

void KeyDecoder::dispatch(std::uint8_t final_byte) {
  if (unknown_) return;
  const int number = parameter_count_ > 0 ? parameters_[0] : 0;  // 0: none given
  if (state_ == State::Csi && final_byte == '~') {
    for (const NumberKey& key : kTildeKeys)
      if (key.number == number) extended(key.scan_code);
    return;
  }
  // A letter key: ESC [ letter, or ESC [ 1 ; modifier letter; ESC O takes
  // any numbers (some terminals put the modifier there).
  if (state_ == State::Csi && number > 1) return;
  for (const LetterKey& key : kLetterKeys)
    if (key.final_byte == final_byte) extended(key.scan_code);
}

void KeyDecoder::start_sequence(State state) {
  state_ = state;
  length_ = state == State::Escape ? 0 : 1;
  parameter_count_ = 0;
  std::fill(std::begin(parameters_), std::end(parameters_), 0);
  unknown_ = false;
}

void KeyDecoder::extended(int scan_code) {
  keys_.push_back(0);
  keys_.push_back(static_cast<std::uint8_t>(scan_code));
}

}  // namespace morvane::platform
