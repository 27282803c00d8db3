// What morvane-watch lets through to its terminal of the bytes a node sends.
//
// The node's screen comes as the text a ScreenPainter makes
// (terminal_mirror.h), and a watcher's terminal should get nothing else:
// an escape sequence of another kind (a window title, a clipboard write, a
// report that types into the terminal) would act on the watcher's terminal
// as the node wills. ScreenFilter passes, of the node's screen, only what
// a painter makes: text (UTF-8, no control character but CR, LF and BEL),
// and the sequences ESC [ row;column H, ESC [ ... m (colours), ESC [ 2 J,
// ESC [ ?25 h/l, ESC [ ?7 h/l, ESC [ ?1049 h/l and ESC [ n SP q (the
// cursor's shape). Everything else is dropped whole.
//
// While a shell runs on the watcher's terminal (between kShellBegins and
// kShellEnds) the bytes are the shell's own output, and its programs need
// the terminal's sequences: then ESC [ ... sequences (but window
// operations, ESC [ ... t) and the short ESC sequences pass, and the
// string sequences (OSC: titles and the clipboard; DCS, SOS, PM, APC)
// and the C1 controls are dropped, as are ENQ (the answerback) and NUL.
//
// The filter is fed the frames' bytes in any pieces; a sequence cut between
// two pieces is held until it is whole, and one longer than 64 bytes is
// dropped whole.
#pragma once

#include <string>
#include <string_view>

namespace morvane::platform::watch {

class ScreenFilter {
 public:
  enum class Mode { kScreen, kShell };

  // What of `bytes` goes to the terminal.
  std::string pass(std::string_view bytes);
  // From here on the bytes are of `mode`; a sequence held is dropped.
  void set_mode(Mode mode);

 private:
  enum class State { kGround, kText, kEscape, kSequence, kString, kStringEscape };

  void ground(unsigned char byte, std::string& out);
  void sequence_ends(unsigned char final_byte, std::string& out);
  bool painter_sequence(unsigned char final_byte) const;

  Mode mode_ = Mode::kScreen;
  State state_ = State::kGround;
  std::string held_;       // the sequence or character so far
  int continuations_ = 0;  // UTF-8 bytes still to come
  bool too_long_ = false;  // the held sequence is dropped at its end
};

// A line of text from a node (a refusal, a caller's name) as a terminal
// shows it harmlessly: printable ASCII as it is, every other byte as its
// code page 437 glyph, so no control byte reaches the terminal.
std::string shown_harmlessly(std::string_view text);

}  // namespace morvane::platform::watch
