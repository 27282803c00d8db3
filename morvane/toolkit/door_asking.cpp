// The door interface's calls that ask the caller: a line, a number, a key of
// a set, with or without a time-out, and a key that waits.
//
// ask() with no most length and key() with no time-out are IN_PUT and
// IN_ANYKEY. The others turn a loop of their own, one input-engine poll a
// turn: TIME_CHECK first, so the time limits act on the caller's true idle
// time; then IN_POLL, which takes one key unseen (a backspace erases); a
// character the call wants goes on through KEYBUF_S to IN_POLLECHO, which
// echoes and collects it as IN_PUT would. A poll counts as activity (IN_PUT
// starts every request so): after one that took no character the idle time
// is given back, so the inactivity cut-off still comes. A turn that took
// nothing sleeps in the wait step until a key, a byte from the caller, the
// next clock minute (for TIME_CHECK) or the call's time-out.
#include <charconv>
#include <stdexcept>
#include <string>

#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/door_interface.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/input.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/prompt.h"
#include "morvane/toolkit/time_limits.h"
#include "morvane/toolkit/wait.h"

namespace morvane {

namespace {

using toolkit::Session;

int number_of(Colour colour) {
  return static_cast<int>(colour);
}

int incase_of(Letters letters) {
  switch (letters) {
    case Letters::upper: return 1;
    case Letters::lower: return -1;
    case Letters::as_typed: break;
  }
  return 0;
}

// Letters a to z in upper case, as INCASE 1 makes them.
Bytes upper_letters(Bytes text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A character CHAR_IN echoes and collects (and takes as activity): a blank
// to a tilde.
bool printable(char c) {
  return c >= ' ' && c <= '~';
}

// While a half-typed answer is on the line, a time warning of five or two
// minutes waits for it to be empty, as in IN_PUT: WARNPENDING is held at 0
// over the poll, and put back after it.
class WarningHeld {
 public:
  explicit WarningHeld(Session& s) : s_(s), held_(!s.ANSWER_S.empty() && s.WARNPENDING == 1) {
    if (held_) s_.WARNPENDING = 0;
  }
  ~WarningHeld() {
    if (held_) s_.WARNPENDING = 1;
  }
  WarningHeld(const WarningHeld&) = delete;
  WarningHeld& operator=(const WarningHeld&) = delete;

 private:
  Session& s_;
  bool held_;
};

struct Taken {
  Bytes key;           // ONEKEY_S: the key the poll took, or empty
  bool found = false;  // anything at all: a key, an answer changed, bytes still to take
};

// One turn: TIME_CHECK, then IN_POLL with the idle time kept.
Taken poll_turn(Session& s) {
  toolkit::TIME_CHECK(s);
  const double idle_since = s.LASTKEYSECS;
  const int bells = s.IDLEWARN;
  const double polled_at = s.SECSNOW;  // what IN_POLL sets LASTKEYSECS to
  const Bytes answer = s.ANSWER_S;
  {
    WarningHeld held(s);
    toolkit::IN_POLL(s);
  }
  const bool typed = (s.ONEKEY_S.size() == 1 && (printable(s.ONEKEY_S[0]) || s.ONEKEY_S == "\r")) ||
                     s.ANSWER_S != answer;
  // A chat inside the poll counts its own characters: LASTKEYSECS has moved on.
  if (!typed && s.LASTKEYSECS == polled_at) {
    s.LASTKEYSECS = idle_since;
    s.IDLEWARN = bells;
  }
  return {s.ONEKEY_S,
          typed || !s.ONEKEY_S.empty() || !s.KEYBUF_S.empty() || toolkit::caller_bytes_held(s)};
}

// A turn that took nothing: the local cursor shown where the caller types,
// as IN_PUT shows it, and a sleep until a key, a byte, the next minute or
// the deadline.
void sleep_after_nothing(Session& s, std::int64_t deadline_ms = platform::kNoDeadline) {
  if (s.SCREENON == 1) {
    s.CURSORON = 1;
    toolkit::put_cursor_back(s);
  }
  toolkit::wait_for_caller(s, true, deadline_ms);
}

// Turns until Enter, ANSWER_S growing by the characters `fits` lets through.
template <class Fits>
void collect_answer(Session& s, Fits fits) {
  for (;;) {
    const Taken taken = poll_turn(s);
    if (taken.key == "\r") return;
    if (taken.key.size() == 1 && printable(taken.key[0]) && fits(taken.key[0])) {
      WarningHeld held(s);
      s.KEYBUF_S.insert(0, taken.key);
      toolkit::IN_POLLECHO(s);
      continue;
    }
    if (!taken.found) sleep_after_nothing(s);
  }
}

// The end of an answer collected by turns, as IN_PUT ends a line: its
// letters' case, the line ended, INCASE 1 again, a warning that waited.
void end_answer(Session& s, Letters letters) {
  s.INCASE = incase_of(letters);
  toolkit::apply_answer_case(s);
  s.OUTTEXT_S.clear();
  toolkit::OUT_PUT(s);
  s.INCASE = 1;
  toolkit::WARN_SHOW(s);
}

}  // namespace

Bytes Door::ask(const Bytes& prompt, Letters letters, Colour colour) {
  return ask(prompt, Answer{.letters = letters, .colour = colour});
}

Bytes Door::ask(const Bytes& prompt, const Answer& how) {
  again_if_ended();
  s_.FORECOLOR = number_of(how.colour);
  s_.OUTTEXT_S = prompt;
  if (how.max_length <= 0) {
    s_.INCASE = incase_of(how.letters);
    toolkit::IN_PUT(s_);
    return s_.ANSWER_S;
  }
  toolkit::OUT_NOCR(s_);
  s_.ANSWER_S.clear();
  const auto most = static_cast<std::size_t>(how.max_length);
  collect_answer(s_, [&](char) { return s_.ANSWER_S.size() < most; });
  end_answer(s_, how.letters);
  return s_.ANSWER_S;
}

int Door::number(const Bytes& prompt, int lowest, int highest, Colour colour) {
  again_if_ended();
  if (lowest > highest)
    throw std::invalid_argument("a number from " + std::to_string(lowest) + " to " +
                                std::to_string(highest));
  const std::size_t most = std::max(std::to_string(lowest).size(), std::to_string(highest).size());
  for (bool again = false;; again = true) {
    s_.FORECOLOR = number_of(colour);
    s_.BELL = again ? 1 : 0;
    s_.OUTTEXT_S = prompt;
    toolkit::OUT_NOCR(s_);
    s_.ANSWER_S.clear();
    collect_answer(s_, [&](char c) {
      if (s_.ANSWER_S.size() >= most) return false;
      return (c >= '0' && c <= '9') || (c == '-' && lowest < 0 && s_.ANSWER_S.empty());
    });
    end_answer(s_, Letters::as_typed);
    int value = 0;
    const char* first = s_.ANSWER_S.data();
    const char* last = first + s_.ANSWER_S.size();
    const auto [end, problem] = std::from_chars(first, last, value);
    if (problem == std::errc() && end == last && value >= lowest && value <= highest) return value;
  }
}

char Door::key(const Bytes& prompt, const Bytes& keys, Colour colour) {
  again_if_ended();
  // INCASE 1 makes the caller's letter upper case; the door's keys are
  // compared in the same case, with the same rule (a to z only).
  const Bytes allowed = upper_letters(keys);
  s_.FORECOLOR = number_of(colour);
  s_.OUTTEXT_S = prompt;
  toolkit::PROMPT_PUT(s_);
  for (;;) {
    s_.INCASE = 1;
    toolkit::IN_ANYKEY(s_);
    if (s_.ANSWER_S.size() == 1 && allowed.find(s_.ANSWER_S[0]) != Bytes::npos) break;
    s_.COLORSEQ_S.clear();
  }
  const char chosen = s_.ANSWER_S[0];
  line(chosen == '\r' ? Bytes() : s_.ANSWER_S, Colour::cyan);
  return chosen;
}

std::optional<char> Door::key(const Bytes& prompt, const Bytes& keys,
                              std::chrono::milliseconds within, Colour colour) {
  again_if_ended();
  const Bytes allowed = upper_letters(keys);
  s_.FORECOLOR = number_of(colour);
  s_.OUTTEXT_S = prompt;
  toolkit::PROMPT_PUT(s_);
  const std::int64_t deadline = s_.pc.clock.monotonic_ms() + within.count();
  s_.ANSWER_S.clear();
  for (;;) {
    const Taken taken = poll_turn(s_);
    const Bytes key = upper_letters(taken.key);
    if (key.size() == 1 && allowed.find(key[0]) != Bytes::npos) {
      line(key == "\r" ? Bytes() : key, Colour::cyan);
      return key[0];
    }
    if (s_.pc.clock.monotonic_ms() >= deadline) {
      line();
      return std::nullopt;
    }
    if (!taken.found) sleep_after_nothing(s_, deadline);
  }
}

std::optional<char> Door::key_waiting() {
  again_if_ended();
  s_.ANSWER_S.clear();
  const Taken taken = poll_turn(s_);
  if (taken.key.size() != 1) return std::nullopt;
  return taken.key[0];
}

}  // namespace morvane
