// The door interface: the toolkit's routines as calls with arguments and
// results, for the ordinary door.
//
// The routines take no arguments and return nothing: a door sets the session
// variables a routine reads, calls it and reads the variables it set. A Door
// does those three steps in one call:
//
//   morvane::Door door(s);
//   door.line("Hello, " + door.caller().full_name() + "!", morvane::Colour::cyan);
//   const Bytes word = door.ask("Your favourite word: ", {.max_length = 20});
//   if (door.key("Again (Y,N)? ", "YN") == 'N') door.close();
//
// Each call sets only the variables its routine reads, calls the routine and
// returns what the routine set: every byte that reaches the caller's line and
// the local screen is a routine's. Below, each call names its routine
// sequence. A call that needs a loop of its own (an answer of a most length,
// a number, a key with a time-out) turns the input engine's one-turn polls,
// IN_POLL and IN_POLLECHO, and sleeps between them in the toolkit's one wait
// step, so it never spins; and since a poll counts as the caller's activity,
// it gives the inactivity time back after a poll that took no character, so
// the inactivity and time-limit cut-offs act as in IN_PUT.
//
// The session record stays the door's (session()) for everything the calls
// do not cover, and the two ways mix freely: a call leaves the session as its
// routine leaves it, and what a call does not set its routine takes from the
// session as the door left it. A call that writes a line from a Look sets
// every attribute the Look has, whatever the session held.
//
// The end of the run (morvane::RunEnd) is not an error: see below. The
// entry point that owns the start, morvane::run(), is in door_main_linux.h.
//
// Sets (before the routine): the line attributes FORECOLOR, BACKCOLOR,
// TABCOL, CENTER, BOLD, BLINK, BELL (from a Look), ROWPOS and COLPOS
// (move_to, box), OUTTEXT_S, INCASE (ask, key), ANSWER_S (emptied before a
// loop of polls), KEYBUF_S (a key let through to IN_POLLECHO), LASTKEYSECS
// and IDLEWARN (given back after a poll), WARNPENDING (a warning held while
// a half-typed answer is on the line), MUSIC_S (play), PROGNAME_S,
// PROGB_S, PROGVER_S, NODESTATE (start), channel #1 (configuration);
// COLORSEQ_S emptied after a key that chose nothing (key). Reads (after
// it): ANSWER_S, ONEKEY_S. Each routine reads and sets what its own header
// says.
#pragma once

#include <chrono>
#include <concepts>
#include <functional>
#include <optional>
#include <vector>

#include "morvane/platform/process/process.h"
#include "morvane/toolkit/caller.h"
#include "morvane/toolkit/session.h"
#include "morvane/toolkit/session_values.h"

namespace morvane {

// The eight colours of the caller's terminal, for FORECOLOR and BACKCOLOR.
// No number converts to a Colour: door.line("x", 42) does not compile.
enum class Colour : int {
  black = toolkit::colour::kBlack,
  red = toolkit::colour::kRed,
  green = toolkit::colour::kGreen,
  yellow = toolkit::colour::kYellow,
  blue = toolkit::colour::kBlue,
  magenta = toolkit::colour::kMagenta,
  cyan = toolkit::colour::kCyan,
  white = toolkit::colour::kWhite,
};

// How a line looks: the one-shot line attributes that OUT_PUT and OUT_NOCR
// read and set back to these same defaults after every line.
struct Look {
  Colour colour = Colour::yellow;     // FORECOLOR
  Colour background = Colour::black;  // BACKCOLOR
  int column = 1;                     // TABCOL: the line starts at this column (1: where it is)
  bool centred = false;               // CENTER: centred in 79 columns
  bool bright = true;                 // BOLD
  bool blinking = false;              // BLINK
  bool bell = false;                  // BELL: the caller's bell rings with the line
};

// The letters of an answer: INCASE 1 (upper), -1 (lower), 0 (as_typed).
// Upper comes first so that braces, ask(prompt, {}), make the default.
enum class Letters { upper, lower, as_typed };

// How ask() asks: the answer's most length, its letters, the prompt's colour.
struct Answer {
  int max_length = 0;  // 0: any length, as IN_PUT takes it
  Letters letters = Letters::upper;
  Colour colour = Colour::yellow;
};

// A framed box: a frame round the lines, each line a line of the caller's
// screen. At row 1 to 23 its lines are placed there (ROWPOS, COLPOS);
// at row 0 it starts on the next line, at `column` (TABCOL).
struct Box {
  Colour frame = Colour::cyan;
  Colour text = Colour::white;
  int row = 0;
  int column = 1;
  bool double_lines = false;  // the frame in double lines
};

// Who the door is, fixed in its code before start-up.
struct Identity {
  Bytes name;                      // PROGNAME_S: shown to the caller and on row 24
  Bytes short_name;                // PROGB_S: a DOS base name; the node lock is <short_name>.NET
  Bytes version;                   // PROGVER_S
  bool one_node_at_a_time = true;  // NODESTATE 0 (the node lock), else 1 (any number of nodes)
  Bytes about = {};                // what the door is, one line, for --help
};

// The end of the run. Whatever ends it (the door's close(), the caller
// hanging up, the time limit, the sysop's F8, a failure report) throws a
// RunEnd from inside the call that found it, which unwinds the door's stack
// to the entry point: the destructors run. It is no std::exception, so a
// catch (const std::exception&) lets it by; a catch (...) must rethrow it
// (throw;). A door that swallows it anyway gets it again from its next call
// into the kit, and the run ends when the door's function returns: nothing
// more reaches the caller or the local screen. `code` is the exit code.
using RunEnd = platform::ProgramEnd;

class Door {
 public:
  explicit Door(toolkit::Session& session) : s_(session) {}

  // The session record, for whatever the calls below do not cover.
  toolkit::Session& session() { return s_; }
  // The caller and the run, read-only: names, node, time left, terminal.
  Caller caller() const { return Caller(s_); }

  // PROGNAME_S, PROGB_S, PROGVER_S and NODESTATE from `who`, then INITIALIZE,
  // which returns only after a complete start-up. The configuration file
  // stays open on channel #1 for lines of the door's own.
  void start(const Identity& who);
  // The configuration file's lines from 5 on, the door's own: read at the
  // first call (read_configuration_line) and channel #1 closed; the same
  // lines at every call after.
  const std::vector<Bytes>& configuration();
  // Channel #1, the configuration file, closed unread: close_configuration.
  void close_configuration();

  // A whole line: `look` into the line attributes, OUTTEXT_S = text, OUT_PUT.
  void line(const Bytes& text = {}, const Look& look = {});
  // The same in a colour of its own, the other attributes at their defaults.
  // (A template so that braces, line(text, {}), make the default Look: an
  // empty brace would make a Colour black.)
  template <std::same_as<Colour> C>
  void line(const Bytes& text, C colour) {
    line(text, Look{.colour = colour});
  }
  // The same, centred in 79 columns (CENTER = 1).
  void centred(const Bytes& text, Colour colour = Colour::yellow);
  // A piece of a line, which stays open for the next: as line(), by OUT_NOCR,
  // with a Look or a colour alone (braces, text(piece, {}), the default Look).
  void text(const Bytes& text, const Look& look = {});
  template <std::same_as<Colour> C>
  void text(const Bytes& text, C colour) {
    this->text(text, Look{.colour = colour});
  }
  // A line whose bracketed keys are highlighted, "(Q)uit": `look` into the
  // line attributes, OUTTEXT_S = text, PROMPT_PUT; then OUT_PUT ends the line.
  void highlighted(const Bytes& text, const Look& look = {});
  // Both screens cleared (the status rows kept): CLEAR_SCREEN, which sends
  // the session's FORECOLOR and BACKCOLOR (after any line, the defaults).
  void clear();
  // The cursor of both screens to row 1 to 23, column 1 to 79 (the caller's
  // window): ROWPOS, COLPOS, an empty OUTTEXT_S and OUT_NOCR, which sends the
  // position (ESC [row;columnH) and the colours if due. Text goes on from
  // there. False, with nothing sent, for a place outside the window.
  bool move_to(int row, int column);
  // A frame round `lines`, one blank inside at either side, as wide as the
  // longest line: each row of the box a line of three pieces, the frame's
  // sides by OUT_NOCR and OUT_PUT in the frame's colour and the text by
  // OUT_NOCR in its own; the top and bottom rows by OUT_PUT. The frame's
  // characters are code page 437's box-drawing ones. Lines are not cut.
  void box(const std::vector<Bytes>& lines, const Box& look = {});

  // A line typed by the caller and ended with Enter. With no most length:
  // FORECOLOR = colour, OUTTEXT_S = prompt, INCASE from `letters`, IN_PUT.
  // With one: the prompt by OUT_NOCR, then a loop of IN_POLL turns; a
  // character that still fits goes on through KEYBUF_S to IN_POLLECHO, which
  // echoes and collects it; one that no longer fits is taken unseen; a
  // backspace erases (BACK_SPACE); Enter ends the answer, and OUT_PUT the
  // line. A time warning due meanwhile waits for an empty answer, as in
  // IN_PUT. Returns ANSWER_S, its letters as `letters` says.
  Bytes ask(const Bytes& prompt, const Answer& how = {});
  Bytes ask(const Bytes& prompt, Letters letters, Colour colour = Colour::yellow);
  // A whole number from `lowest` to `highest`, asked as ask() with a most
  // length asks (the prompt by OUT_NOCR): digits only, and a minus sign first
  // when `lowest` is below 0, no more characters than the longer of the two
  // bounds has. An answer that is no number of the range is asked again, on
  // the next line, the prompt with a bell. Returns the number.
  int number(const Bytes& prompt, int lowest, int highest, Colour colour = Colour::yellow);
  // One of `keys` (at least one; letters in either case, '\r' for Enter),
  // asked with `prompt` in `colour` with its bracketed keys highlighted
  // (PROMPT_PUT). The letters count whichever case the caller types them in:
  // INCASE = 1 and IN_ANYKEY, until ANSWER_S is one of `keys` in upper case;
  // the key is returned as IN_ANYKEY gives it, a letter in upper case ("yn"
  // or "YN": 'Y' or 'N'). A key that is none of them chooses nothing and is
  // ignored, with nothing sent or shown for it (the colour CHAR_IN readied in
  // COLORSEQ_S for its echo, which IN_ANYKEY never makes, is dropped
  // unsent), so line noise or a stuck key costs the caller nothing. Then the
  // key chosen is shown in cyan, the colour of typing's echo, and the line
  // ends (line()). Returns the key.
  char key(const Bytes& prompt, const Bytes& keys, Colour colour = Colour::yellow);
  // The same with a time-out: the prompt by PROMPT_PUT, then IN_POLL turns
  // until one of `keys` or until `within` has passed on the clock, sleeping
  // in the wait step between them (to the time-out at the latest). The key
  // chosen is shown in cyan and the line ends; at the time-out the line ends
  // with nothing shown, and nothing is returned.
  std::optional<char> key(const Bytes& prompt, const Bytes& keys, std::chrono::milliseconds within,
                          Colour colour = Colour::yellow);
  // A key that waits, taken without waiting: TIME_CHECK, then IN_POLL once
  // (ANSWER_S emptied first), nothing shown. Nothing when no key waits. A
  // door's own loop of these sleeps between them in the wait step
  // (toolkit::wait_for_caller(s, true): to a key, a byte or the next clock
  // minute), and its inactivity still counts: a look that took no key gives
  // the idle time back. An extended key of the sysop's is served and gives
  // nothing.
  std::optional<char> key_waiting();
  // A menu: each of `options` ("(P)lay") a highlighted line at `look`'s
  // column, an empty line, then key(prompt, the options' bracketed keys).
  // Returns the key chosen, in upper case. An option without a bracketed
  // key is shown but chooses nothing; a menu with no key at all is a fault
  // of the door's (std::invalid_argument).
  char menu(const std::vector<Bytes>& options, const Bytes& prompt, const Look& look = {});
  // "Press <any key> to continue...", then any key: PRESS_ANYKEY.
  void pause();
  // "Press <ENTER> to continue <E> to end...": PRESS_ENTER; false when the
  // caller answered E.
  bool more();

  // A text file shown page by page (its graphics version to a caller who
  // takes ANSI): SHOW_FILE. False when it was missing, after the missing-file
  // message and its prompt.
  bool show_file(const Bytes& name);
  // A tune in the ANSI music notation: MUSIC_S = tune, PLAY_MUSIC.
  void play(const Bytes& tune);
  // The day of the year (1 to 366) of a date MM-DD-YY or MM-DD-YYYY:
  // DATE_DAYNUM; 0 for a malformed date, after its MV25 line.
  int day_of_year(const Bytes& date);

  // A file of the door's own that several nodes share (door_files.h):
  // the whole file, read under the file layer's lock; "" when it does not
  // exist. `step_label` names the step in a failure report: a label of the
  // door's own, below 60000 (61000 to 61500 for a high-score routine, whose
  // report says so).
  Bytes read_file(const Bytes& name, int step_label);
  // Read, changed by `change` and written back whole, all under the lock, so
  // that no node's change is lost to another's at the same moment. A lock
  // another node holds is waited out (ERRMODE 70: up to 75 tries, up to a
  // second apart); longer, it is reported (MV23) and the run ends.
  void change_file(const Bytes& name, int step_label, const std::function<void(Bytes&)>& change);
  // Record `number` (from 1) of `record_length` bytes; a record beyond the
  // end comes back as NUL bytes. The change is written back as one record.
  Bytes read_record(const Bytes& name, int record_length, int number, int step_label);
  void change_record(const Bytes& name, int record_length, int number, int step_label,
                     const std::function<void(Bytes&)>& change);

  // Code of the door's to run when the caller hangs up, and when the run
  // ends, however it ends, to save what must not be lost. Each runs once, at
  // most: on a hang-up the hang-up's, then the end's, then the run ends
  // without the farewell; otherwise the end's, before DOOR_CLOSE's farewell
  // (or, on a failure that ends the run at once, before DOOR_EXIT's
  // clean-up). A hook of the end can still talk to the caller; one of the
  // hang-up cannot, and a call that would ends the hook there. A later
  // registration replaces an earlier one.
  void on_hang_up(std::function<void()> hook);
  void on_end(std::function<void()> hook);

  // The farewell and back to the board: DOOR_CLOSE.
  [[noreturn]] void close();

 private:
  void set_look(const Look& look);
  void again_if_ended();

  toolkit::Session& s_;
};

// What morvane::run() and the testing kit do with a door's function: `who`
// into start(), the configuration file's own lines read (configuration()),
// `body` run with the Door, then close(): the farewell. A run that ended
// inside `body` (a RunEnd the door swallowed included) ends with it.
// Never returns. Reads and sets what start(), configuration(), `body` and
// close() read and set.
[[noreturn]] void run_door(toolkit::Session& s, const Identity& who,
                           const std::function<void(Door&)>& body);

}  // namespace morvane
