// The door interface against the routines called the long way: for every
// call, a door that makes it and a door that sets the session variables and
// calls the routines itself send the caller the same bytes, leave the local
// screen the same and get the same result, over the same caller's typing.
#include "morvane/toolkit/door_interface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "morvane/door.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/session_state.h"
#include "tests/support/console_rig.h"
#include "tests/support/screen_picture.h"

namespace {

using morvane::Door;
using morvane::toolkit::Session;

// One row of the table below. run() gives both functions a fresh rig of their own, so neither sees
// what the other left. The rows are filled by position: one that gives `expected` must also spell
// out false and {} for the two members before it.
struct Case {
  const char* call;
  std::function<std::string(Door&)> by_the_call;  // its result, as text
  std::function<std::string(Session&)> long_way;  // the same result
  // Arrives in one piece, so a call must cope with keys that are already waiting behind the one it
  // takes. In a C++ literal a hex escape goes on as long as hex digits follow: "\x1bq" and "\x01g"
  // come out as two characters because q and g are not hex digits.
  std::string typed = {};                         // by the caller, at 1 s
  bool local_caller = false;
  std::vector<std::string> own_lines = {};  // the configuration file's from line 5 on
  // Compared with the whole Outcome::result, to which run() has added "|" and the text of
  // SCORES.DAT: an answer ABCG is written "ABCG|ADA 120\r\n". It keeps a row from passing when
  // both ways agree on a wrong answer. Left empty, it is not checked.
  std::string expected = {};                // the result both give, when said
};

// The session variables a call or its routines may leave, as one text.
std::string session_picture(const Session& s) {
  std::ostringstream all;
  // The name before each value lets a failed comparison show which variable differs. A session
  // variable not listed here can differ between the two ways without failing the test, so a
  // variable that a call begins to use belongs in this list. With SECSNOW and LASTKEYSECS in it,
  // the two ways must also agree on the time.
  all << "OUTTEXT_S=" << s.OUTTEXT_S << " ANSWER_S=" << s.ANSWER_S << " ONEKEY_S=" << s.ONEKEY_S
      << " KEY_S=" << s.KEY_S << " KEYBUF_S=" << s.KEYBUF_S << " MUSIC_S=" << s.MUSIC_S
      << " COLORSEQ_S=" << s.COLORSEQ_S << " LOCALSEQ_S=" << s.LOCALSEQ_S
      << " FORECOLOR=" << s.FORECOLOR << " BACKCOLOR=" << s.BACKCOLOR << " BOLD=" << s.BOLD
      << " BLINK=" << s.BLINK << " BELL=" << s.BELL << " TABCOL=" << s.TABCOL
      << " CENTER=" << s.CENTER << " ROWPOS=" << s.ROWPOS << " COLPOS=" << s.COLPOS
      << " LASTFORE=" << s.LASTFORE << " LASTBACK=" << s.LASTBACK << " INCASE=" << s.INCASE
      << " INMODE=" << s.INMODE << " CURSORON=" << s.CURSORON << " CURROW=" << s.CURROW
      << " CURCOL=" << s.CURCOL << " LASTKEYSECS=" << s.LASTKEYSECS << " IDLEWARN=" << s.IDLEWARN
      << " WARNPENDING=" << s.WARNPENDING << " WARNTEXT_S=" << s.WARNTEXT_S
      << " ERRMODE=" << s.ERRMODE << " RETRIES=" << s.RETRIES << " ERR=" << s.ERR
      << " SECSNOW=" << s.SECSNOW;
  return all.str();
}

// What one door saw and did.
struct Outcome {
  std::string sent;  // to the caller
  morvane::testing_support::ScreenPicture local;
  std::string result;
  std::string session;  // session_picture() after it
  int exit_code = -1;   // -1: the call returned
};

// A door on the test board just after start-up, the caller's typing on the
// timeline; `body` runs on it.
template <class Body>
Outcome run(const Case& c, Body&& body) {
  morvane::testing_support::ConsoleRig rig;
  if (!c.local_caller) rig.remote_caller();
  // The lines go behind those the test board already has, and must be there before start() runs.
  for (const std::string& line : c.own_lines) rig.board.config.push_back(line);
  rig.start();
  // A row without lines of its own starts its body with channel 1 empty. A row with them keeps the
  // channel as start-up left it, for the body goes on reading the configuration from there.
  if (c.own_lines.empty()) rig.s.state().channel1.reset();
  rig.machine.dir.write("NEWS.TXT", "Line one\r\nLine two\r\n");
  rig.machine.dir.write("SCORES.DAT", "ADA 120\r\n");
  // The typing comes when the fake clock reaches 1 s, which happens while the body waits. A body
  // that does not wait finds nothing typed. The references the lambda holds stay good because the
  // body runs to its end inside this function.
  rig.machine.wait.at(1, [&] { rig.machine.line.type(c.typed); });
  Outcome outcome;
  // exit_code_of() stops the end of a run here, so the pictures below are taken whether the body
  // returned or ended the run. When it ended the run, as in the "close" row, the assignment does
  // not happen and the result stays empty.
  outcome.exit_code = morvane::testing::exit_code_of([&] { outcome.result = body(rig.s); });
  outcome.sent = rig.machine.line.sent();
  outcome.local = morvane::testing_support::picture(rig.machine.screen);
  outcome.session = session_picture(rig.s);
  // Added for each row, not just those about files, so a call that changes or removes the score
  // file by mistake shows up in the comparison of the results.
  if (rig.machine.dir.exists("SCORES.DAT"))
    outcome.result += "|" + rig.machine.dir.read("SCORES.DAT");
  return outcome;
}

// The loops of the calls that need one, written the long way.

bool printable(const std::string& key) {
  // The size is tested first, so key[0] is not read from an empty key. Enter, backspace, Escape
  // and keys longer than one byte are all refused.
  return key.size() == 1 && key[0] >= ' ' && key[0] <= '~';
}

// One turn: TIME_CHECK, IN_POLL (a half-typed answer holding back a
// warning), the idle time given back after a poll that took no character.
// Whether the turn found anything.
bool poll_turn(Session& s) {
  morvane::toolkit::TIME_CHECK(s);
  // These copies are taken after TIME_CHECK and before IN_POLL: SECSNOW is then the time of this
  // turn, and what is put back further down undoes the poll's changes alone, not those of
  // TIME_CHECK.
  const double since = s.LASTKEYSECS;
  const int bells = s.IDLEWARN;
  const double now = s.SECSNOW;
  const std::string before = s.ANSWER_S;
  // The warning is held by lowering WARNPENDING for the length of the poll and raising it again
  // afterwards. With an empty answer there is nothing to break into, so it is not held. The flag
  // is raised again only if it was 1 before, so no warning is made up here.
  const bool hold = !s.ANSWER_S.empty() && s.WARNPENDING == 1;
  if (hold) s.WARNPENDING = 0;
  morvane::toolkit::IN_POLL(s);
  if (hold) s.WARNPENDING = 1;
  // The comparison with `before` catches keys that change the answer without being printable, such
  // as a backspace that erases a letter. A control character that changes nothing does not count
  // as typing.
  const bool typed = printable(s.ONEKEY_S) || s.ONEKEY_S == "\r" || s.ANSWER_S != before;
  // If LASTKEYSECS was 100 and the poll at second 130 set it to 130 with nothing typed, it goes
  // back to 100, and the warning count with it. Without this, the polling itself would keep an
  // idle caller from being seen as idle.
  if (!typed && s.LASTKEYSECS == now) {
    s.LASTKEYSECS = since;
    s.IDLEWARN = bells;
  }
  // Wider than `typed`: a refused key, a pushed-back key or bytes still on the line also count as
  // found. The callers below sleep when this is false, so input that is already here is not left
  // waiting behind a sleep.
  return typed || !s.ONEKEY_S.empty() || !s.KEYBUF_S.empty() || s.pc.line.buffered() > 0;
}

void sleep(Session& s, std::int64_t deadline = morvane::platform::kNoDeadline) {
  // The cursor is turned on and put in its place before the wait. CURSORON, CURROW and CURCOL are
  // part of session_picture() and the local screen is compared too, so leaving out these steps
  // could make the two ways differ.
  s.CURSORON = 1;
  morvane::prim::place_cursor(s.pc.screen, s.CURROW, s.CURCOL, 1, s.CURSTART, s.CURSTOP);
  morvane::prim::CURSOR_POS(s.pc.screen, s.CURROW, s.CURCOL, s.CURPAGE);
  morvane::toolkit::wait_for_caller(s, true, deadline);
}

// Turns until Enter, a character `fits` lets through going on to IN_POLLECHO.
void collect(Session& s, const std::function<bool(char)>& fits) {
  for (;;) {
    const bool found = poll_turn(s);
    // A copy, because the key is pushed back and IN_POLLECHO is called below, which may change
    // ONEKEY_S.
    const std::string key = s.ONEKEY_S;
    // Tested before `fits`, so Enter ends the answer whatever its length and does not become part
    // of it.
    if (key == "\r") return;
    if (printable(key) && fits(key[0])) {
      // The same hold as in poll_turn(), worked out afresh because IN_POLLECHO is a second call
      // that could show the warning. The first letter of an answer is not held back, since
      // ANSWER_S is still empty then.
      const bool hold = !s.ANSWER_S.empty() && s.WARNPENDING == 1;
      if (hold) s.WARNPENDING = 0;
      // Put at the front of the buffer, so IN_POLLECHO takes this very key before others that may
      // be waiting; at the back, letters typed in a burst could change places.
      s.KEYBUF_S.insert(0, key);
      morvane::toolkit::IN_POLLECHO(s);
      if (hold) s.WARNPENDING = 1;
      continue;
    }
    // A key that `fits` refuses comes down here with `found` true, so the loop polls again at once
    // and drops it without a sleep or an echo.
    if (!found) sleep(s);
  }
}

// The end of an answer so collected.
void end_answer(Session& s, int incase) {
  s.INCASE = incase;
  // The case is changed in the finished answer, and for the plain letters alone: with 1, 'a' (97)
  // becomes 'A' (65); with -1, 'M' (77) becomes 'm' (109); with 0 the answer stays as typed.
  for (char& c : s.ANSWER_S) {
    if (incase == 1 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (incase == -1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  s.OUTTEXT_S.clear();
  morvane::toolkit::OUT_PUT(s);
  // INCASE goes back to upper case, so the choice made for this answer does not carry over to the
  // next one.
  s.INCASE = 1;
  // A warning held back while the answer was half typed may still be pending. It is shown after
  // OUT_PUT has ended the line, so it does not land inside the answer.
  morvane::toolkit::WARN_SHOW(s);
}

// A key of `keys` in `within_ms`, the long way: "" at the time-out.
std::string timed_key(Session& s, const std::string& keys, std::int64_t within_ms) {
  // The prompt is fixed, so this serves the rows that ask "Again (Y,N)? ". `keys` must be in upper
  // case, because the typed letter is raised before it is looked up.
  s.FORECOLOR = 3;
  s.OUTTEXT_S = "Again (Y,N)? ";
  morvane::toolkit::PROMPT_PUT(s);
  // Measured from the end of the prompt, on the millisecond clock, so the time taken to send the
  // prompt is not charged to the caller. The deadline is set once, and keys that choose nothing do
  // not put it off.
  const std::int64_t deadline = s.pc.clock.monotonic_ms() + within_ms;
  s.ANSWER_S.clear();
  for (;;) {
    const bool found = poll_turn(s);
    std::string key = s.ONEKEY_S;
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 32);
    // The size test is needed: find() of an empty string gives 0, not npos, so a turn without a
    // key would pass for a choice.
    if (key.size() == 1 && keys.find(key) != std::string::npos) {
      s.FORECOLOR = 6;
      s.OUTTEXT_S = key;
      morvane::toolkit::OUT_PUT(s);
      return key;
    }
    // Tested after the key, so a key that is there when the deadline comes still counts. It is
    // tested on each turn that chose nothing, asleep or not, so a stream of wrong keys cannot keep
    // the call going.
    if (s.pc.clock.monotonic_ms() >= deadline) {
      s.FORECOLOR = 3;  // the line ends in the default look
      morvane::toolkit::OUT_PUT(s);
      return "";
    }
    if (!found) sleep(s, deadline);
  }
}

std::string yes_no(bool value) {
  return value ? "true" : "false";
}

TEST(DoorInterface, EveryCallSendsWhatItsRoutinesSendTheLongWay) {
  const Case cases[] = {
      {"line",
       [](Door& door) {
         door.line("Hello", morvane::Colour::cyan);
         return std::string();
       },
       [](Session& s) {
         // The rows pair the names with the session's numbers: red 1, green 2, blue 4, magenta 5,
         // cyan 6, white 7. Where a prompt is given no colour, the long way sets 3.
         s.FORECOLOR = 6;
         s.OUTTEXT_S = "Hello";
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"line with a whole look",
       [](Door& door) {
         door.line("Tabbed", {.colour = morvane::Colour::red,
                              .background = morvane::Colour::blue,
                              .column = 10,
                              .bright = false,
                              .blinking = true,
                              .bell = true});
         return std::string();
       },
       [](Session& s) {
         s.FORECOLOR = 1;
         s.BACKCOLOR = 4;
         s.TABCOL = 10;
         s.BOLD = 0;
         s.BLINK = 1;
         s.BELL = 1;
         s.OUTTEXT_S = "Tabbed";
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"a cursor position set in the session, then a line",
       [](Door& door) {
         // The position is not part of the look that line() is given, so it must outlive the
         // call's own settings: the long way sets the same row and column and gets the same bytes.
         door.session().ROWPOS = 5;
         door.session().COLPOS = 10;
         door.line("Placed", morvane::Colour::white);
         return std::string();
       },
       [](Session& s) {
         s.ROWPOS = 5;
         s.COLPOS = 10;
         s.FORECOLOR = 7;
         s.OUTTEXT_S = "Placed";
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"attributes the session held, then a line: the Look has them all",
       [](Door& door) {
         door.session().BLINK = 1;
         door.session().TABCOL = 20;
         door.session().BACKCOLOR = 4;
         door.line("Plain", morvane::Colour::green);
         return std::string();
       },
       [](Session& s) {
         // BLINK, TABCOL and BACKCOLOR are missing here on purpose. line() puts its own look over
         // what the session held, so the result must be the same as if the door had never set
         // them. The two rows after this one show the opposite for prompts.
         s.FORECOLOR = 2;
         s.OUTTEXT_S = "Plain";
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"a position and attributes set in the session, then ask: the prompt's",
       [](Door& door) {
         door.session().ROWPOS = 7;
         door.session().COLPOS = 20;
         door.session().BACKCOLOR = 4;
         door.session().BLINK = 1;
         return door.ask("Hero: ", morvane::Letters::upper, morvane::Colour::white);
       },
       [](Session& s) {
         // ask() sets the colour and leaves the rest of the look alone, so all four values set
         // beforehand reach the prompt. A change that made ask() fill in a whole look, as line()
         // does, would fail here.
         s.ROWPOS = 7;
         s.COLPOS = 20;
         s.BACKCOLOR = 4;
         s.BLINK = 1;
         s.FORECOLOR = 7;
         s.OUTTEXT_S = "Hero: ";
         morvane::toolkit::IN_PUT(s);
         return s.ANSWER_S;
       },
       "ada\r"},
      {"an indent set in the session, then key: the prompt's",
       [](Door& door) {
         door.session().TABCOL = 10;
         return std::string(1, door.key("(Y)es or (N)o? ", "YN"));
       },
       [](Session& s) {
         s.TABCOL = 10;
         s.FORECOLOR = 3;
         s.OUTTEXT_S = "(Y)es or (N)o? ";
         morvane::toolkit::PROMPT_PUT(s);
         morvane::toolkit::IN_ANYKEY(s);
         s.FORECOLOR = 6;
         s.OUTTEXT_S = s.ANSWER_S;
         morvane::toolkit::OUT_PUT(s);
         // The letter is written out rather than read from ANSWER_S, which also pins the result:
         // "y" was typed and key() must give Y.
         return std::string("Y");
       },
       "y"},
      {"braces for the look: the default one, not colour 0",
       [](Door& door) {
         door.line("Braces", {});
         door.text("A piece ", {});
         door.line();
         return std::string();
       },
       [](Session& s) {
         // No FORECOLOR is set. Were the braces taken as a colour, they would make the value 0 and
         // the door would send that colour instead.
         s.OUTTEXT_S = "Braces";
         morvane::toolkit::OUT_PUT(s);
         s.OUTTEXT_S = "A piece ";
         morvane::toolkit::OUT_NOCR(s);
         // No text is set for this call. It counts on OUT_NOCR having used up OUTTEXT_S, so what
         // is added is just the end of the line. Other rows finish their pieces the same way.
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"an empty line",
       [](Door& door) {
         door.line();
         return std::string();
       },
       [](Session& s) {
         s.OUTTEXT_S.clear();
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"centred",
       [](Door& door) {
         door.centred("The Middle", morvane::Colour::green);
         return std::string();
       },
       [](Session& s) {
         s.FORECOLOR = 2;
         s.CENTER = 1;
         s.OUTTEXT_S = "The Middle";
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"text pieces, then the line's end",
       [](Door& door) {
         door.text("Two ", morvane::Colour::white);
         door.text("colours", {.colour = morvane::Colour::magenta, .column = 4});
         door.line();
         return std::string();
       },
       [](Session& s) {
         s.FORECOLOR = 7;
         s.OUTTEXT_S = "Two ";
         morvane::toolkit::OUT_NOCR(s);
         s.FORECOLOR = 5;
         s.TABCOL = 4;
         s.OUTTEXT_S = "colours";
         morvane::toolkit::OUT_NOCR(s);
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"highlighted",
       [](Door& door) {
         door.highlighted("(Q)uit", {.column = 10});
         return std::string();
       },
       [](Session& s) {
         s.FORECOLOR = 3;
         s.TABCOL = 10;
         s.OUTTEXT_S = "(Q)uit";
         morvane::toolkit::PROMPT_PUT(s);
         // PROMPT_PUT stays on its line, as a prompt should, so highlighted() needs this call to
         // end it.
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"clear",
       [](Door& door) {
         door.line("gone");
         door.clear();
         return std::string();
       },
       [](Session& s) {
         s.OUTTEXT_S = "gone";
         morvane::toolkit::OUT_PUT(s);
         morvane::toolkit::CLEAR_SCREEN(s);
         return std::string();
       }},
      {"colours set in the session, then clear: sent again after it",
       [](Door& door) {
         door.session().FORECOLOR = 7;
         door.session().BACKCOLOR = 4;
         door.clear();
         door.line("Top left");
         return std::string();
       },
       [](Session& s) {
         s.FORECOLOR = 7;
         s.BACKCOLOR = 4;
         morvane::toolkit::CLEAR_SCREEN(s);
         s.OUTTEXT_S = "Top left";
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"ask", [](Door& door) { return door.ask("Your name: "); },
       [](Session& s) {
         // Of "sam" the two backspaces leave "s", and "ue" makes it "sue", which the default upper
         // case turns into SUE.
         s.FORECOLOR = 3;
         s.OUTTEXT_S = "Your name: ";
         morvane::toolkit::IN_PUT(s);
         return s.ANSWER_S;
       },
       "sam\b\bue\r"},
      {"ask, braces for the letters: upper case, the default",
       [](Door& door) { return door.ask("Word: ", {}, morvane::Colour::green); },
       [](Session& s) {
         s.FORECOLOR = 2;
         s.OUTTEXT_S = "Word: ";
         morvane::toolkit::IN_PUT(s);
         return s.ANSWER_S;
       },
       "MiXed\r"},
      {"ask, in lower case", [](Door& door) { return door.ask("Word: ", morvane::Letters::lower); },
       [](Session& s) {
         s.FORECOLOR = 3;
         s.OUTTEXT_S = "Word: ";
         // The session's numbers for the letters are the ones end_answer() takes: 1 for upper
         // case, 0 for as typed, -1 for lower case. The upper-case rows for ask() do not set it,
         // because 1 is what the session already holds.
         s.INCASE = -1;
         morvane::toolkit::IN_PUT(s);
         return s.ANSWER_S;
       },
       "MiXed\r"},
      {"ask, as typed, in another colour",
       [](Door& door) {
         return door.ask("Word: ", morvane::Letters::as_typed, morvane::Colour::green);
       },
       [](Session& s) {
         s.FORECOLOR = 2;
         s.OUTTEXT_S = "Word: ";
         s.INCASE = 0;
         morvane::toolkit::IN_PUT(s);
         return s.ANSWER_S;
       },
       "MiXed\r"},
      {"key, after keys that choose nothing",
       [](Door& door) { return std::string(1, door.key("Your choice (B,Q)? ", "BQ")); },
       [](Session& s) {
         s.FORECOLOR = 3;
         s.OUTTEXT_S = "Your choice (B,Q)? ";
         morvane::toolkit::PROMPT_PUT(s);
         // The keys x, Enter, 1, space and Escape go round this loop without an echo or a second
         // prompt. The q then arrives as Q and ends it.
         for (;;) {
           morvane::toolkit::IN_ANYKEY(s);
           if (s.ANSWER_S == "B" || s.ANSWER_S == "Q") break;
           s.COLORSEQ_S.clear();
         }
         const std::string chosen = s.ANSWER_S;
         s.FORECOLOR = 6;
         s.OUTTEXT_S = chosen;
         morvane::toolkit::OUT_PUT(s);
         return chosen;
       },
       "x\r1 \x1bq"},
      {"key, its keys given in lower case: the key as IN_ANYKEY gives it",
       [](Door& door) { return std::string(1, door.key("(Y)es or (N)o? ", "yn")); },
       [](Session& s) {
         s.FORECOLOR = 3;
         s.OUTTEXT_S = "(Y)es or (N)o? ";
         morvane::toolkit::PROMPT_PUT(s);
         morvane::toolkit::IN_ANYKEY(s);
         s.FORECOLOR = 6;
         s.OUTTEXT_S = s.ANSWER_S;
         morvane::toolkit::OUT_PUT(s);
         return std::string("N");
       },
       "n"},
      {"key, letters as typed asked for in the session: still upper case",
       [](Door& door) {
         door.session().INCASE = 0;
         return std::string(1, door.key("(Y)es or (N)o? ", "Yn"));
       },
       [](Session& s) {
         s.FORECOLOR = 3;
         s.OUTTEXT_S = "(Y)es or (N)o? ";
         morvane::toolkit::PROMPT_PUT(s);
         // The long way does not set INCASE to 0 first, as the door does. key() must therefore
         // overrule the session's value, and must leave it the same as here, since INCASE is
         // compared afterwards.
         s.INCASE = 1;
         morvane::toolkit::IN_ANYKEY(s);
         s.FORECOLOR = 6;
         s.OUTTEXT_S = s.ANSWER_S;
         morvane::toolkit::OUT_PUT(s);
         return std::string("Y");
       },
       "y"},
      {"key, Enter among the keys",
       [](Door& door) { return std::string(1, door.key("Go on? ", "\rN")); },
       [](Session& s) {
         s.FORECOLOR = 3;
         s.OUTTEXT_S = "Go on? ";
         morvane::toolkit::PROMPT_PUT(s);
         morvane::toolkit::IN_ANYKEY(s);
         s.FORECOLOR = 6;
         // For Enter there is no character to show, so the echo is just the end of the line, while
         // the result is still "\r".
         s.OUTTEXT_S.clear();
         morvane::toolkit::OUT_PUT(s);
         return std::string("\r");
       },
       "\r"},
      {"pause",
       [](Door& door) {
         door.pause();
         return std::string();
       },
       [](Session& s) {
         morvane::toolkit::PRESS_ANYKEY(s);
         return std::string();
       },
       "x"},
      {"more, E", [](Door& door) { return yes_no(door.more()); },
       [](Session& s) {
         morvane::toolkit::PRESS_ENTER(s);
         return yes_no(s.ANSWER_S != "E");
       },
       "e"},
      {"more, Enter", [](Door& door) { return yes_no(door.more()); },
       [](Session& s) {
         morvane::toolkit::PRESS_ENTER(s);
         return yes_no(s.ANSWER_S != "E");
       },
       "\r"},
      {"show_file", [](Door& door) { return yes_no(door.show_file("NEWS.TXT")); },
       [](Session& s) {
         morvane::toolkit::SHOW_FILE(s, "NEWS.TXT");
         return yes_no(true);
       }},
      {"show_file, missing", [](Door& door) { return yes_no(door.show_file("BULL9.TXT")); },
       [](Session& s) {
         // The routine is called for a missing file too, so what it tells the caller is compared
         // as well; the door adds nothing but the false result.
         morvane::toolkit::SHOW_FILE(s, "BULL9.TXT");
         return yes_no(false);
       },
       " "},
      {"play",
       [](Door& door) {
         door.play("T120 L8 CDE");
         return std::string();
       },
       [](Session& s) {
         s.MUSIC_S = "T120 L8 CDE";
         morvane::toolkit::PLAY_MUSIC(s);
         return std::string();
       }},
      {"play, for a local caller",
       [](Door& door) {
         door.play("MF T120 L8 CDE");
         return std::string();
       },
       [](Session& s) {
         s.MUSIC_S = "MF T120 L8 CDE";
         morvane::toolkit::PLAY_MUSIC(s);
         return std::string();
       },
       "", true},
      {"day_of_year", [](Door& door) { return std::to_string(door.day_of_year("04-01-1989")); },
       [](Session& s) {
         int day = 0;
         morvane::toolkit::DATE_DAYNUM(s, "04-01-1989", day);
         return std::to_string(day);
       }},
      {"day_of_year, malformed",
       [](Door& door) { return std::to_string(door.day_of_year("13-45-89")); },
       [](Session& s) {
         // Set beforehand so that the result is a known value even if the routine leaves it alone
         // for a date it cannot read.
         int day = 0;
         morvane::toolkit::DATE_DAYNUM(s, "13-45-89", day);
         return std::to_string(day);
       }},
      {"move_to",
       [](Door& door) {
         const bool moved = door.move_to(12, 30);
         door.text("Here", morvane::Colour::white);
         door.line();
         return yes_no(moved);
       },
       [](Session& s) {
         // The cursor is moved by sending an empty text with a position. The piece after it sets
         // no position of its own and so starts where this one left the cursor.
         s.ROWPOS = 12;
         s.COLPOS = 30;
         s.OUTTEXT_S.clear();
         morvane::toolkit::OUT_NOCR(s);
         s.FORECOLOR = 7;
         s.OUTTEXT_S = "Here";
         morvane::toolkit::OUT_NOCR(s);
         morvane::toolkit::OUT_PUT(s);
         return yes_no(true);
       }},
      {"move_to, off the caller's window: nothing",
       [](Door& door) { return yes_no(door.move_to(24, 1) || door.move_to(1, 80)); },
       [](Session&) { return yes_no(false); }},
      {"box, on the next line",
       [](Door& door) {
         door.box({"High scores", "ADA 120"}, {.column = 5});
         return std::string();
       },
       [](Session& s) {
         // One stretch of a box in one colour. A line of text takes three: left edge, text, right
         // edge, with the last one ending the line. The indent of 5 goes with the piece that opens
         // a line, and those that follow it have 1.
         auto piece = [&](int colour, int column, const std::string& text, bool end) {
           s.FORECOLOR = colour;
           s.TABCOL = column;
           s.OUTTEXT_S = text;
           end ? morvane::toolkit::OUT_PUT(s) : morvane::toolkit::OUT_NOCR(s);
         };
         // The width comes from the longest line: "High scores" has 11 characters, and a space on
         // either side makes 13. "ADA 120" has 7, so it is filled up with 4 spaces to bring its
         // right edge under the corner.
         piece(6, 5, "\xDA" + std::string(13, '\xC4') + "\xBF", true);
         piece(6, 5, "\xB3 ", false);
         piece(7, 1, "High scores", false);
         piece(6, 1, " \xB3", true);
         piece(6, 5, "\xB3 ", false);
         piece(7, 1, "ADA 120    ", false);
         piece(6, 1, " \xB3", true);
         piece(6, 5, "\xC0" + std::string(13, '\xC4') + "\xD9", true);
         return std::string();
       }},
      {"box, at a place, in double lines",
       [](Door& door) {
         door.box({"Hi"}, {.frame = morvane::Colour::red,
                           .text = morvane::Colour::green,
                           .row = 3,
                           .column = 40,
                           .double_lines = true});
         return std::string();
       },
       [](Session& s) {
         // Here each line of the box is placed by row and column instead of being indented. A row
         // of 0 means that the piece goes on from the one before it. "Hi" and its two spaces make
         // the width of 4, and the box takes rows 3 to 5.
         auto piece = [&](int colour, int row, const std::string& text, bool end) {
           s.FORECOLOR = colour;
           if (row > 0) {
             s.ROWPOS = row;
             s.COLPOS = 40;
           }
           s.OUTTEXT_S = text;
           end ? morvane::toolkit::OUT_PUT(s) : morvane::toolkit::OUT_NOCR(s);
         };
         piece(1, 3, "\xC9\xCD\xCD\xCD\xCD\xBB", true);
         piece(1, 4, "\xBA ", false);
         piece(2, 0, "Hi", false);
         piece(1, 0, " \xBA", true);
         piece(1, 5, "\xC8\xCD\xCD\xCD\xCD\xBC", true);
         return std::string();
       }},
      {"menu, after keys that choose nothing",
       [](Door& door) {
         return std::string(
             1, door.menu({"(P)lay", "(S)cores", "A line, no key", "(Q)uit"}, "Choice? ",
                          {.colour = morvane::Colour::green, .column = 10}));
       },
       [](Session& s) {
         for (const char* option : {"(P)lay", "(S)cores", "A line, no key", "(Q)uit"}) {
           s.FORECOLOR = 2;
           s.TABCOL = 10;
           s.OUTTEXT_S = option;
           morvane::toolkit::PROMPT_PUT(s);
           morvane::toolkit::OUT_PUT(s);
         }
         // An empty line between the options and the prompt. The prompt takes the menu's colour
         // but not its column, so TABCOL is not set for it.
         morvane::toolkit::OUT_PUT(s);
         s.FORECOLOR = 2;
         s.OUTTEXT_S = "Choice? ";
         morvane::toolkit::PROMPT_PUT(s);
         for (;;) {
           s.INCASE = 1;
           morvane::toolkit::IN_ANYKEY(s);
           // The keys are the letters in brackets. "A line, no key" has none, so of the typed
           // "xas" both x and a are refused and S is chosen.
           if (s.ANSWER_S == "P" || s.ANSWER_S == "S" || s.ANSWER_S == "Q") break;
           s.COLORSEQ_S.clear();
         }
         s.FORECOLOR = 6;
         s.OUTTEXT_S = s.ANSWER_S;
         const std::string chosen = s.ANSWER_S;
         morvane::toolkit::OUT_PUT(s);
         return chosen;
       },
       "xas"},
      {"ask, a most length: what does not fit is taken unseen, a backspace erases",
       [](Door& door) { return door.ask("Name: ", {.max_length = 4}); },
       [](Session& s) {
         s.FORECOLOR = 3;
         s.OUTTEXT_S = "Name: ";
         morvane::toolkit::OUT_NOCR(s);
         s.ANSWER_S.clear();
         // Of "abcdef", e and f are refused because the answer already has 4 letters. The
         // backspace takes away the d, the control character is dropped, and the g fits again:
         // abcg, which end_answer() makes ABCG.
         collect(s, [&](char) { return s.ANSWER_S.size() < 4; });
         end_answer(s, 1);
         return s.ANSWER_S;
       },
       "abcdef\b\x01g\r",
       false,
       {},
       "ABCG|ADA 120\r\n"},
      {"ask, a most length, letters as typed, in green, a key typed at once and one later",
       [](Door& door) {
         return door.ask("Word: ", {.max_length = 10,
                                    .letters = morvane::Letters::as_typed,
                                    .colour = morvane::Colour::green});
       },
       [](Session& s) {
         s.FORECOLOR = 2;
         s.OUTTEXT_S = "Word: ";
         morvane::toolkit::OUT_NOCR(s);
         s.ANSWER_S.clear();
         collect(s, [&](char) { return s.ANSWER_S.size() < 10; });
         end_answer(s, 0);
         return s.ANSWER_S;
       },
       "MiXed\r",
       false,
       {},
       "MiXed|ADA 120\r\n"},
      {"number, a letter refused, out of the range asked again with a bell",
       [](Door& door) { return std::to_string(door.number("Guess (1-100): ", 1, 100)); },
       [](Session& s) {
         // The typing needs three rounds. "1x50" loses its x and gives 150, which is over 100; a
         // bare Enter gives nothing; "-42" loses its minus and gives 42. The bell rings with the
         // second and third prompts, not with the first.
         for (bool again = false;; again = true) {
           s.FORECOLOR = 3;
           s.BELL = again ? 1 : 0;
           s.OUTTEXT_S = "Guess (1-100): ";
           morvane::toolkit::OUT_NOCR(s);
           s.ANSWER_S.clear();
           // The length comes from the range: 100 has 3 digits, so a fourth is refused. With no
           // number below zero in the range, the minus is refused as well.
           collect(s, [&](char c) { return s.ANSWER_S.size() < 3 && c >= '0' && c <= '9'; });
           end_answer(s, 0);
           if (s.ANSWER_S == "42") return std::string("42");
         }
       },
       "1x50\r\r-42\r",
       false,
       {},
       "42|ADA 120\r\n"},
      {"number, below zero",
       [](Door& door) { return std::to_string(door.number("Degrees: ", -40, 50)); },
       [](Session& s) {
         s.FORECOLOR = 3;
         s.OUTTEXT_S = "Degrees: ";
         morvane::toolkit::OUT_NOCR(s);
         s.ANSWER_S.clear();
         // The longest number in the range is -40, again 3 characters. A minus is let through at
         // the start and nowhere else, so the second one in "-5-" is refused and -5 is left.
         collect(s, [&](char c) {
           return s.ANSWER_S.size() < 3 &&
                  ((c >= '0' && c <= '9') || (c == '-' && s.ANSWER_S.empty()));
         });
         end_answer(s, 0);
         return std::string("-5");
       },
       "-5-\r",
       false,
       {},
       "-5|ADA 120\r\n"},
      {"key with a time-out, a key that chooses nothing, then one of them",
       [](Door& door) {
         const std::optional<char> key = door.key("Again (Y,N)? ", "yn", std::chrono::seconds(10));
         return key ? std::string(1, *key) : "none";
       },
       [](Session& s) {
         const std::string key = timed_key(s, "YN", 10000);
         return key.empty() ? "none" : key;
       },
       "xn",
       false,
       {},
       "N|ADA 120\r\n"},
      {"key with a time-out that passes",
       [](Door& door) {
         const std::optional<char> key =
             door.key("Again (Y,N)? ", "YN", std::chrono::milliseconds(4500));
         return key ? std::string(1, *key) : "none";
       },
       [](Session& s) {
         const std::string key = timed_key(s, "YN", 4500);
         return key.empty() ? "none" : key;
       },
       "x",
       false,
       {},
       "none|ADA 120\r\n"},
      {"key_waiting, after a wait: the key",
       [](Door& door) {
         // The key comes at 1 s and key_waiting() does not wait, so without this call it would
         // find nothing. The long way makes the same wait, to keep the two clocks together.
         morvane::toolkit::wait_for_caller(door.session());
         const std::optional<char> key = door.key_waiting();
         return key ? std::string(1, *key) : "none";
       },
       [](Session& s) {
         morvane::toolkit::wait_for_caller(s);
         s.ANSWER_S.clear();
         poll_turn(s);
         // The key is given as it was typed, q and not Q, unlike the result of key().
         return s.ONEKEY_S.empty() ? "none" : s.ONEKEY_S;
       },
       "q",
       false,
       {},
       "q|ADA 120\r\n"},
      {"key_waiting, none waiting",
       [](Door& door) {
         const std::optional<char> key = door.key_waiting();
         return key ? std::string(1, *key) : "none";
       },
       [](Session& s) {
         // poll_turn() looks at ANSWER_S to decide about holding a warning, so an answer left from
         // before is cleared first, even though nothing is typed here.
         s.ANSWER_S.clear();
         poll_turn(s);
         return std::string("none");
       }},
      {"configuration, the file's own lines",
       [](Door& door) {
         std::string lines;
         for (const morvane::Bytes& line : door.configuration()) lines += line + "/";
         // configuration() is called a second time here and must still give both lines, although
         // the first call has read the file to its end.
         return lines + std::to_string(door.configuration().size());
       },
       [](Session& s) {
         std::string lines;
         // Each line is read until the routine says there are no more, and the file is closed
         // afterwards. The 2 added to the result stands for the count that the door gets from its
         // second call.
         for (morvane::Bytes line; morvane::toolkit::read_configuration_line(s, line);)
           lines += line + "/";
         morvane::toolkit::close_configuration(s);
         return lines + "2";
       },
       "",
       false,
       {"EASY", "3 lives"},
       "EASY/3 lives/2|ADA 120\r\n"},
      {"change_file and read_file",
       [](Door& door) {
         door.change_file("SCORES.DAT", 61000, [](morvane::Bytes& all) { all += "BOB 90\r\n"; });
         return door.read_file("SCORES.DAT", 61000) + door.read_file("NONE.DAT", 61000);
       },
       [](Session& s) {
         morvane::toolkit::change_shared_file(s, "SCORES.DAT", 61000,
                                              [](morvane::Bytes& all) { all += "BOB 90\r\n"; });
         // A missing file reads as empty, so the second part adds nothing. run() then adds the
         // file itself, so the new score must be both in what is read back and on the disk.
         return morvane::toolkit::read_shared_file(s, "SCORES.DAT", 61000) +
                morvane::toolkit::read_shared_file(s, "NONE.DAT", 61000);
       }},
      {"change_record and read_record",
       [](Door& door) {
         // Records are counted from 1 and are 4 bytes long here, so the third starts at byte 8, on
         // the last byte of the 9 in "ADA 120\r\n". The change writes XY and two zero bytes over
         // it, and the file grows to 12 bytes. Record 1 still reads "ADA ", and record 9, past the
         // end, reads as four zero bytes.
         door.change_record("SCORES.DAT", 4, 3, 100, [](morvane::Bytes& r) { r = "XY"; });
         return door.read_record("SCORES.DAT", 4, 1, 100) +
                door.read_record("SCORES.DAT", 4, 9, 100);
       },
       [](Session& s) {
         morvane::toolkit::change_shared_record(s, "SCORES.DAT", 4, 3, 100,
                                                [](morvane::Bytes& r) { r = "XY"; });
         return morvane::toolkit::read_shared_record(s, "SCORES.DAT", 4, 1, 100) +
                morvane::toolkit::read_shared_record(s, "SCORES.DAT", 4, 9, 100);
       }},
      {"close", [](Door& door) -> std::string { door.close(); },
       [](Session& s) -> std::string { morvane::toolkit::DOOR_CLOSE(s); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // The Door is made inside the body, on a session that has already been started, so start-up is
    // the same for both ways and what is compared is the call alone.
    const Outcome called = run(c, [&](Session& s) {
      Door door(s);
      return c.by_the_call(door);
    });
    const Outcome long_way = run(c, c.long_way);
    EXPECT_EQ(called.sent, long_way.sent);
    EXPECT_TRUE(called.local == long_way.local) << "the local screen";
    EXPECT_EQ(called.result, long_way.result);
    EXPECT_EQ(called.session, long_way.session);
    if (!c.expected.empty()) {
      EXPECT_EQ(called.result, c.expected);
    }
    // Both are -1 where the call returned. In the "close" row this shows that both ways ended the
    // run with the same code.
    EXPECT_EQ(called.exit_code, long_way.exit_code);
  }
}

// start() is INITIALIZE after the identity: the same start-up screen, the
// same bytes, the same node lock taken on a multi-node board (and given back
// by the close). An Identity that says nothing of it takes the node lock, as
// a door that sets the variables itself and leaves NODESTATE 0.
TEST(DoorInterface, StartIsTheIdentityThenInitialize) {
  struct Started {
    std::string sent;
    morvane::testing_support::ScreenPicture local;
    bool holds_the_lock = false;
    bool gave_it_back = false;
  };
  struct Way {
    const char* what;
    // Kept apart from false: with no value, the Identity is left untouched, and that row tests its
    // default.
    std::optional<bool> one_node_at_a_time;  // none: the Identity's default
    int nodestate;                           // the long way's
  };
  const Way ways[] = {
      {"one node at a time", true, 0},
      {"any number of nodes", false, 1},
      {"the default", std::nullopt, 0},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    // (One machine at a time: each is the current folder while it lives.)
    auto start = [&](bool by_the_call) {
      morvane::testing_support::ConsoleRig rig;
      rig.remote_caller();
      rig.board.data.item(90) = "-1";  // several nodes
      // Written again after the change, so that start-up finds the board with several nodes.
      // rig.start() is not called in this test, since start-up is what the two ways do themselves.
      rig.write_board();
      const int code = morvane::testing::exit_code_of([&] {
        if (by_the_call) {
          morvane::Identity who{.name = "Hello Door", .short_name = "HELLO", .version = "2.1"};
          if (way.one_node_at_a_time) who.one_node_at_a_time = *way.one_node_at_a_time;
          Door(rig.s).start(who);
        } else {
          rig.s.PROGNAME_S = "Hello Door";
          rig.s.PROGB_S = "HELLO";
          rig.s.PROGVER_S = "2.1";
          rig.s.NODESTATE = way.nodestate;
          morvane::toolkit::INITIALIZE(rig.s);
        }
      });
      EXPECT_EQ(code, -1) << rig.screen();
      EXPECT_NE(rig.machine.screen.row_text(24).find("Hello Door 2.1"), std::string::npos);
      // Taken before the close below, which sends more to the caller and gives the lock back. The
      // lock is a file named after the door's short name.
      Started started{rig.machine.line.sent(),
                      morvane::testing_support::picture(rig.machine.screen),
                      rig.machine.dir.exists("HELLO.NET")};
      EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_CLOSE(rig.s); }), 0);
      // True as well when no lock was taken, so the check on it holds for all three rows. Where a
      // lock was held, it shows that the close removed the file.
      started.gave_it_back = !rig.machine.dir.exists("HELLO.NET");
      return started;
    };
    const Started called = start(true);
    const Started long_way = start(false);
    EXPECT_EQ(called.sent, long_way.sent);
    EXPECT_TRUE(called.local == long_way.local) << "the local screen";
    EXPECT_EQ(called.holds_the_lock, way.nodestate == 0);
    EXPECT_EQ(long_way.holds_the_lock, way.nodestate == 0);
    EXPECT_TRUE(called.gave_it_back);
  }
}

}  // namespace

namespace {

const morvane::Identity kHooked{.name = "Hooked", .short_name = "HOOKED", .version = "1.0"};

// Whatever ends the run, the door's hook for the end runs once, before the
// farewell when there is one; the hang-up's runs on a hang-up alone, first.
TEST(DoorInterface, EachHookRunsOnceInItsOrderHoweverTheRunEnds) {
  struct End {
    const char* how;
    std::function<void(morvane::testing::DoorRig&)> timeline;
    bool hang_up;
    bool farewell;
  };
  const End ends[] = {
      {"the door returns", [](auto& rig) { rig.caller_types(2, "Ada\r"); }, false, true},
      {"the caller hangs up", [](auto& rig) { rig.caller_hangs_up(2); }, true, false},
      {"the sysop's F8", [](auto& rig) { rig.sysop_presses(2, morvane::platform::scan::kF8); },
       false, true},
      {"the time used up", [](auto& rig) { rig.board.drop.minutes_left = 1; }, false, true},
  };
  for (const End& end : ends) {
    SCOPED_TRACE(end.how);
    morvane::testing::DoorRig rig;
    rig.board.remote_caller();
    rig.expect_cut_off = true;
    // Called before the run, as it sets up what will happen. Only the first row answers the
    // question; in the others ask() is still waiting when the run ends.
    end.timeline(rig);
    std::vector<std::string> ran;
    EXPECT_EQ(rig.run(kHooked,
                      [&](Door& door) {
                        // Both hooks are set before ask(), because in three of the four rows the
                        // run ends inside it and nothing after it is reached.
                        door.on_hang_up([&] { ran.push_back("hang-up"); });
                        door.on_end([&] {
                          ran.push_back("end");
                          door.line("Your game is saved.");
                        });
                        door.ask("Your name? ");
                      }),
              0);
    // The whole list is compared, so a hook that ran twice, in the wrong order or on the wrong
    // kind of end fails the test.
    const std::vector<std::string> expected =
        end.hang_up ? std::vector<std::string>{"hang-up", "end"} : std::vector<std::string>{"end"};
    EXPECT_EQ(ran, expected);
    const morvane::testing::CallerScreen caller = rig.caller_screen();
    EXPECT_EQ(caller.shows("Thank you for using Hooked !"), end.farewell);
    if (end.farewell) {
      EXPECT_GT(caller.row_of("Thank you for using"), caller.row_of("Your game is saved."))
          << caller.text();
    } else {
      EXPECT_FALSE(caller.shows("Your game is saved.")) << "the hang-up's hook reaches nobody";
      EXPECT_FALSE(rig.local_screen().shows("Your game is saved."));
    }
  }
}

// A door that catches everything around ask(): after the caller hangs up,
// no code of the door's runs but its hooks (and, for a catch that swallows
// the end against the rule, the catch and what follows it up to the next
// call into the kit, which ends the run all the same); the destructors run;
// nothing more reaches either screen.
TEST(DoorInterface, AHangUpInsideACatchAllEndsTheRunAllTheSame) {
  for (const bool swallows : {false, true}) {
    SCOPED_TRACE(swallows ? "a catch that swallows the end" : "a catch that rethrows");
    morvane::testing::DoorRig rig;
    rig.board.remote_caller();
    // No Enter follows, so the hang-up a second later finds ask() in the middle of an answer.
    rig.caller_types(1, "Ad");
    rig.caller_hangs_up(2);
    std::vector<std::string> ran;
    struct Local {
      std::vector<std::string>& ran;
      ~Local() { ran.push_back("destructor"); }
    };
    EXPECT_EQ(rig.run(kHooked,
                      [&](Door& door) {
                        // Made first in the door's function, so its destructor runs last, when the
                        // function is left. It writes to a list declared outside that function,
                        // which is still there at that moment.
                        Local local{ran};
                        door.on_hang_up([&] { ran.push_back("hang-up"); });
                        door.on_end([&] { ran.push_back("end"); });
                        try {
                          door.ask("Your name? ");
                        } catch (...) {
                          // The end of the run travels through the door's code as an exception,
                          // which a catch-all also catches. Thrown on, it leaves the function at
                          // once; swallowed, the function goes on to line(), which ends the run
                          // again, so "after the line" and close() are not reached.
                          if (!swallows) throw;
                          ran.push_back("caught");
                        }
                        ran.push_back("after the ask");
                        door.line("Saved: " + door.session().ANSWER_S);
                        ran.push_back("after the line");
                        door.close();
                      }),
              0);
    // In both lists the hooks come before "caught" and "destructor": they have run by the time the
    // exception reaches the door's code. The second end, from line(), does not run them again.
    const std::vector<std::string> expected =
        swallows
            ? std::vector<std::string>{"hang-up", "end", "caught", "after the ask", "destructor"}
            : std::vector<std::string>{"hang-up", "end", "destructor"};
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(rig.caller_bytes().find("Saved"), std::string::npos);
    EXPECT_FALSE(rig.local_screen().shows("Saved"));
    EXPECT_FALSE(rig.caller_screen().shows("Thank you for using"));
    EXPECT_TRUE(rig.local_screen().shows("Carrier Lost...... Returning to Morvane Test Board"));
  }
}

// The caller's facts are the session's variables, read as they are.
TEST(DoorInterface, TheCallersFactsAreTheSessionsVariables) {
  morvane::testing::DoorRig rig;
  rig.board.remote_caller();
  rig.board.drop.minutes_left = 42;
  rig.words = {"EASY"};
  rig.run(kHooked, [](Door& door) {
    const morvane::Caller caller = door.caller();
    const Session& s = door.session();
    EXPECT_EQ(caller.full_name(), "John Smith");
    EXPECT_EQ(caller.first_name(), "John");
    EXPECT_EQ(caller.last_name(), "Smith");
    EXPECT_EQ(caller.node(), s.NODE);
    EXPECT_EQ(caller.minutes_left(), 42);
    // 42 minutes are 2520 seconds to the second, which holds because the door asks before any of
    // the caller's time has gone by.
    EXPECT_EQ(caller.seconds_left(), 42 * 60);
    EXPECT_TRUE(caller.ansi());
    EXPECT_FALSE(caller.local());
    EXPECT_EQ(caller.security_level(), static_cast<int>(s.SECLEVEL));
    EXPECT_EQ(caller.times_on(), static_cast<int>(s.TIMESON));
    EXPECT_EQ(caller.board_name(), "Morvane Test Board");
    EXPECT_EQ(caller.several_nodes(), s.NETWORK == 1);
    EXPECT_EQ(caller.words(), "EASY");
  });
}

}  // namespace
