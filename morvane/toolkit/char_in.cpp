// CHAR_IN and BACK_SPACE.
//
// Outside a chat a typed character is echoed in bright cyan (for a caller
// who takes ANSI, and on a colour console) and a line that passes column 78
// goes on in the next row; the answer itself is not broken. In a chat every
// line starts with a yellow ">", the sysop types in green and the caller in
// white, and a character that would land beyond column 77 starts a new line:
// a blank just starts it, anything else takes the partial word along.
//
// The echo of typed characters outside a chat is queued on the line and
// sent in one write once the bytes received together are all taken (and
// before anything else goes to the caller): a run of keys, or a flood,
// costs one write, with the same bytes in the same order. Its carrier test
// comes right before that write. A byte already taken in from the line is
// read without a carrier test of its own: the test before the first byte of
// each read, before the echo and before every wait still sees a hang-up
// before anything is written to a dead line.
#include "morvane/toolkit/char_in.h"

#include "morvane/prim/screen.h"
#include "morvane/toolkit/carrier.h"
#include "morvane/toolkit/channels.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/colours.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/labels.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/prompt.h"
#include "morvane/toolkit/session_state.h"

namespace morvane::toolkit {

namespace {

constexpr char kBackspace = 8;
constexpr char kDelete = 127;
constexpr char kReturn = 13;
constexpr int kChatMargin = 77;  // a chat character beyond this column wraps
constexpr int kLineEnd = 78;     // past this column the echo goes on in the next row

void read_cursor(Session& s) {
  prim::CURSOR_POS(s.pc.screen, s.CURROW, s.CURCOL, s.CURPAGE);
}

void to_port(Session& s, int step_label, const Bytes& bytes) {
  CARRIER_CHECK(s);
  run_step(s, step_label, [&] { port_write(s, bytes); });
}

void to_console(Session& s, int step_label, const Bytes& bytes) {
  run_step(s, step_label, [&] { console_write(s, bytes); });
}

void activity(Session& s) {
  CLOCK_READ(s);
  s.LASTKEYSECS = s.SECSNOW;
  s.IDLEWARN = 0;
}

// A chat line: CR LF, then the yellow prompt, then the typist's colour again.
void new_chat_line(Session& s) {
  to_port(s, label::kNewChatLine, "\r\n");
  to_console(s, label::kNewChatLine, "\r\n");
  read_cursor(s);
  WINDOW_SCROLL(s);
  s.CHATFORE = s.FORECOLOR;
  s.FORECOLOR = colour::kYellow;
  COLOR_SEQ(s);
  to_port(s, label::kNewChatLine, s.COLORSEQ_S + ">");
  to_console(s, label::kNewChatLine, s.LOCALSEQ_S + ">");
  s.FORECOLOR = s.CHATFORE;
  COLOR_SEQ(s);
  to_port(s, label::kNewChatLine, s.COLORSEQ_S);
  to_console(s, label::kNewChatLine, s.LOCALSEQ_S);
  s.COLORSEQ_S.clear();
  s.LOCALSEQ_S.clear();
}

// The typed character would land beyond the margin. Returns false when it
// is not to be written (a blank: the new line is all it asks for).
bool wrap_in_chat(Session& s) {
  if (s.KEY_S == " ") {
    new_chat_line(s);
    s.ANSWER_S.clear();
    s.KEY_S.clear();
    return false;
  }
  // The partial word is taken off both screens from its end, then written
  // again on the next line. A word that fills the whole line goes whole:
  // the loop stops only once the cursor is back behind the prompt.
  Bytes moved(kLineEnd, ' ');
  std::size_t position = kLineEnd;
  while (!s.ANSWER_S.empty()) {
    moved[--position] = s.ANSWER_S.back();
    s.ANSWER_S.pop_back();
    to_console(s, label::kChatWrap, "\b \b");
    read_cursor(s);
    to_port(s, label::kChatWrap, "\b \b");
    if (s.CURCOL < 3 || (!s.ANSWER_S.empty() && s.ANSWER_S.back() == ' ')) break;
  }
  moved.erase(
      0, moved.find_first_not_of(' ') == Bytes::npos ? moved.size() : moved.find_first_not_of(' '));
  new_chat_line(s);
  to_port(s, label::kChatWrap, moved);
  to_console(s, label::kChatWrap, moved);
  read_cursor(s);
  s.ANSWER_S = moved;
  return true;
}

void echo_in_chat(Session& s) {
  if (s.CHATFORE != s.FORECOLOR) COLOR_SEQ(s);
  if (s.KEY_S == "\r") {
    new_chat_line(s);
    s.KEY_S.clear();
    s.ANSWER_S.clear();
    return;
  }
  read_cursor(s);
  if (s.CURCOL > kChatMargin && !wrap_in_chat(s)) return;
  to_port(s, label::kChatEcho, s.COLORSEQ_S + s.KEY_S);
  to_console(s, label::kChatEcho, s.LOCALSEQ_S + s.KEY_S);
  WINDOW_SCROLL(s);
  s.COLORSEQ_S.clear();  // a colour change goes once, with the first character after it
  s.LOCALSEQ_S.clear();
}

void echo_outside_chat(Session& s) {
  if (s.SCREENON == 1) {
    to_console(s, label::kEchoConsole, s.LOCALCYAN_S + s.KEY_S);
    read_cursor(s);
  }
  if (s.LOCALMODE == 0) {
    queue_port_write(s, label::kEcho, s.GRCYAN_S);
    queue_port_write(s, label::kEcho, s.KEY_S);
  }
}

void line_end_check(Session& s) {
  if (s.CHATACTIVE == 1) {
    if (s.CURCOL <= kLineEnd) return;
    new_chat_line(s);
    s.ANSWER_S.clear();  // the answer is the chat line: backspace stops at its prompt
    return;
  }
  if (s.CURCOL <= kLineEnd) return;
  send_held_echo(s);  // the caller's echo first, as the local screen had it
  if (s.SCREENON == 1) {
    to_console(s, label::kLineEndCheck, "\r\n");
    WINDOW_SCROLL(s);
  }
  if (s.LOCALMODE == 0) to_port(s, label::kLineEndCheck, "\n\r");
}

// Whether taking KEY_S would add to ANSWER_S (modes 2 and 3 keep the return).
bool would_collect(const Session& s) {
  if (s.INMODE == input_mode::kPoll || (s.INMODE == input_mode::kPollEcho && s.KEY_S == "\r"))
    return false;
  return s.INMODE == input_mode::kAnyKey || s.INMODE == input_mode::kOneKey || s.KEY_S != "\r";
}

// True when the caller's line holds a character for CHAR_IN (never for a
// local caller).
bool caller_byte_waiting(Session& s) {
  if (s.LOCALMODE == 1 || !s.pc.line.is_open()) return false;
  bool waiting = false;
  run_step(s, label::kCharInPort, [&] { waiting = s.pc.line.waiting() > 0; });
  return waiting;
}

// What a character taken from the keyboard or the line does. Above 127
// nothing is taken from either: a byte with its top bit set from the line is
// noise (a parity bit), and the code page 437 letters the sysop's terminal's
// UTF-8 became are left out of answers and chats alike.
void take(Session& s) {
  const auto key = static_cast<unsigned char>(s.KEY_S[0]);
  if (key == kDelete || key == kBackspace) return BACK_SPACE(s);
  if ((key < 32 && key != kReturn) || key > 127) return;  // ignored: no activity
  if (s.ANSWER_S.size() >= kLongestAnswer && would_collect(s)) return;
  activity(s);
  if (s.INMODE == input_mode::kAnyKey) {
    s.ANSWER_S += s.KEY_S;
    return;
  }
  if ((s.INMODE == input_mode::kPollEcho && s.KEY_S == "\r") || s.INMODE == input_mode::kPoll)
    return;
  if (s.CHATACTIVE == 1)
    echo_in_chat(s);
  else
    echo_outside_chat(s);
  if (s.KEY_S != "\r") {
    s.ANSWER_S += s.KEY_S;
    line_end_check(s);
  } else if (s.INMODE == input_mode::kOneKey) {
    s.ANSWER_S += s.KEY_S;
  }
}

}  // namespace

bool caller_bytes_held(Session& s) {
  return s.LOCALMODE == 0 && s.pc.line.is_open() && s.pc.line.buffered() > 0;
}

void keys_before_the_line(Session& s) {
  if (!caller_bytes_held(s)) s.pc.keyboard.look_afresh();
}

bool CHAR_IN(Session& s) {
  if (s.ANSWER_S.empty() && s.WARNPENDING == 1) WARN_SHOW(s);
  const bool from_the_keyboard = !s.KEY_S.empty();
  if (from_the_keyboard) {
    s.FORECOLOR = colour::kGreen;  // the sysop's keyboard
    COLOR_SEQ(s);
  } else {
    // A byte taken in with the one before needs no carrier test of its own.
    const bool taken_in = caller_bytes_held(s);
    if (!taken_in && !caller_byte_waiting(s)) return false;
    if (!taken_in) CARRIER_CHECK(s);
    run_step(s, label::kCharInPort,
             [&] { s.KEY_S.assign(1, static_cast<char>(s.pc.line.read_one())); });
    s.FORECOLOR = colour::kWhite;  // the caller
    COLOR_SEQ(s);
  }
  take(s);
  // The bytes received together are all taken: their echo goes out now.
  if (s.state().port_queue.empty() || caller_bytes_held(s)) return true;
  send_held_echo(s);
  return true;
}

void send_held_echo(Session& s) {
  if (s.state().port_queue.empty()) return;
  CARRIER_CHECK(s);
  send_port_queue(s);
}

void BACK_SPACE(Session& s) {
  if (!s.ANSWER_S.empty()) {
    s.ANSWER_S.pop_back();
    activity(s);
    if (s.SCREENON == 1) {
      s.LOCALTEXT_S = "\b \b";
      LOCAL_NOCR(s);
    }
    if (s.LOCALMODE == 0) to_port(s, label::kBackSpace, "\b \b");
  }
  s.KEY_S.clear();
}

}  // namespace morvane::toolkit
