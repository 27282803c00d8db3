// The filter between a node's bytes and a watcher's terminal; see the header.
//
// A small state machine as a terminal's own parser reads the bytes: text,
// a UTF-8 character being read, ESC and what follows it, a control sequence
// (ESC [), and a string sequence being dropped to its end (ST, ESC \, or
// BEL for an OSC). A control byte inside a sequence acts as a terminal
// makes it act, at once; CAN and SUB cancel the sequence.
#include "morvane/platform/watch/watch_screen_filter.h"

#include "morvane/platform/cp437.h"

namespace morvane::platform::watch {

namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kCancel = 0x18;
constexpr unsigned char kSubstitute = 0x1A;
constexpr unsigned char kBell = 0x07;
constexpr std::size_t kLongestSequence = 64;

bool is_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Digits and semicolons only ("" too).
bool is_parameter_list(std::string_view text) {
  for (char c : text)
    if ((c < '0' || c > '9') && c != ';') return false;
  return true;
}

// The control characters a painter's text may hold, and a shell's output.
bool control_passes(unsigned char byte, ScreenFilter::Mode mode) {
  if (byte == '\r' || byte == '\n' || byte == kBell) return true;
  if (mode == ScreenFilter::Mode::kScreen) return false;
  return byte == '\b' || byte == '\t' || byte == '\v' || byte == '\f';
}

}  // namespace

void ScreenFilter::set_mode(Mode mode) {
  mode_ = mode;
  state_ = State::kGround;
  held_.clear();
  continuations_ = 0;
  too_long_ = false;
}

bool ScreenFilter::painter_sequence(unsigned char final_byte) const {
  const std::string_view parameters = std::string_view(held_).substr(2);  // after ESC [
  switch (final_byte) {
    case 'H': {
      const std::size_t semicolon = parameters.find(';');
      return parameters.empty() ||
             (semicolon != std::string_view::npos && is_digits(parameters.substr(0, semicolon)) &&
              is_digits(parameters.substr(semicolon + 1)));
    }
    case 'm': return is_parameter_list(parameters);
    case 'J': return parameters == "2";
    case 'h':
    case 'l': return parameters == "?25" || parameters == "?7" || parameters == "?1049";
    case 'q':
      return parameters.size() == 2 && is_digits(parameters.substr(0, 1)) && parameters[1] == ' ';
    default: return false;
  }
}

void ScreenFilter::sequence_ends(unsigned char final_byte, std::string& out) {
  const bool passes = mode_ == Mode::kScreen ? painter_sequence(final_byte) : final_byte != 't';
  if (passes && !too_long_) {
    out += held_;
    out += static_cast<char>(final_byte);
  }
  held_.clear();
  too_long_ = false;
  state_ = State::kGround;
}

void ScreenFilter::ground(unsigned char byte, std::string& out) {
  state_ = State::kGround;
  held_.clear();
  too_long_ = false;
  if (byte == kEscape) {
    state_ = State::kEscape;
    held_ = static_cast<char>(kEscape);
  } else if (byte < 0x20) {
    if (control_passes(byte, mode_)) out += static_cast<char>(byte);
  } else if (byte < 0x7F) {
    out += static_cast<char>(byte);
  } else if (byte >= 0xC2 && byte <= 0xF4) {  // a UTF-8 character's first byte
    state_ = State::kText;
    held_ = static_cast<char>(byte);
    continuations_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
  }
  // DEL, and bytes that start no UTF-8 character, are dropped.
}

std::string ScreenFilter::pass(std::string_view bytes) {
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    switch (state_) {
      case State::kGround: ground(byte, out); break;
      case State::kText: {
        const auto first = static_cast<unsigned char>(held_[0]);
        bool fits = byte >= 0x80 && byte <= 0xBF;
        if (fits && held_.size() == 1) {
          // No overlong form, no surrogate, nothing past U+10FFFF, and no
          // C1 control (U+0080 to U+009F), which some terminals obey.
          if (first == 0xC2) fits = byte >= 0xA0;
          if (first == 0xE0) fits = byte >= 0xA0;
          if (first == 0xED) fits = byte < 0xA0;
          if (first == 0xF0) fits = byte >= 0x90;
          if (first == 0xF4) fits = byte < 0x90;
        }
        if (!fits) {
          ground(byte, out);  // the character is dropped; the byte starts afresh
          break;
        }
        held_ += static_cast<char>(byte);
        if (--continuations_ == 0) {
          out += held_;
          held_.clear();
          state_ = State::kGround;
        }
        break;
      }
      case State::kEscape:
        if (byte == '[') {
          held_ += '[';
          state_ = State::kSequence;
        } else if (byte == 'P' || byte == ']' || byte == 'X' || byte == '^' || byte == '_') {
          held_.clear();
          state_ = State::kString;  // DCS, OSC, SOS, PM, APC: dropped to their end
        } else if (byte >= 0x20 && byte <= 0x2F) {
          if (held_.size() < kLongestSequence)
            held_ += static_cast<char>(byte);
          else
            too_long_ = true;
        } else if (byte >= 0x30 && byte <= 0x7E) {
          // ESC 7, ESC 8, ESC =, ESC ( B and the like: a shell's programs
          // use them; a painter never does.
          if (mode_ == Mode::kShell && !too_long_) {
            out += held_;
            out += static_cast<char>(byte);
          }
          held_.clear();
          too_long_ = false;
          state_ = State::kGround;
        } else if (byte == kCancel || byte == kSubstitute || byte == 0x7F) {
          ground(kCancel, out);  // the sequence is dropped
        } else if (byte == kEscape || byte >= 0x80) {
          ground(byte, out);  // the sequence is dropped; the byte starts afresh
        } else if (control_passes(byte, mode_)) {
          out += static_cast<char>(byte);
        }
        break;
      case State::kSequence:
        if (byte >= 0x20 && byte <= 0x3F) {
          if (held_.size() < kLongestSequence)
            held_ += static_cast<char>(byte);
          else
            too_long_ = true;
        } else if (byte >= 0x40 && byte <= 0x7E) {
          sequence_ends(byte, out);
        } else if (byte == 0x7F) {
          // DEL is ignored inside a sequence, as a terminal ignores it.
        } else if (byte == kCancel || byte == kSubstitute) {
          ground(kCancel, out);  // the sequence is dropped
        } else if (byte == kEscape || byte >= 0x80) {
          ground(byte, out);  // the sequence is dropped; the byte starts afresh
        } else if (control_passes(byte, mode_)) {
          out += static_cast<char>(byte);
        }
        break;
      case State::kString:
        if (byte == kEscape)
          state_ = State::kStringEscape;
        else if (byte == kBell || byte == kCancel || byte == kSubstitute)
          state_ = State::kGround;
        break;
      case State::kStringEscape:
        if (byte == '\\') {
          state_ = State::kGround;
        } else {
          // The ESC ended the string and starts a sequence of its own.
          state_ = State::kEscape;
          held_ = static_cast<char>(kEscape);
          --at;
        }
        break;
    }
  }
  return out;
}

std::string shown_harmlessly(std::string_view text) {
  std::string shown;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F)
      shown += c;
    else
      shown += cp437_glyph(byte);
  }
  return shown;
}

}  // namespace morvane::platform::watch
