// The door interface: the commonest of the toolkit's routines as calls with
// arguments and results, for the ordinary door.
//
// The routines take no arguments and return nothing: a door sets the session
// variables a routine reads, calls it and reads the variables it set. A Door
// does those three steps in one call:
//
//   morvane::Door door(s);
//   door.line("Hello, " + s.FULLNAME_S + "!", morvane::cyan);
//   const Bytes word = door.ask("Your favourite word: ", morvane::Letters::as_typed);
//   if (door.key("Again (Y,N)? ", "YN") == 'N') door.close();
//
// Each call sets only the variables its routine reads, calls the routine and
// returns what the routine set: no behaviour of its own, and every byte that
// reaches the caller's line and the local screen is the routine's. Below,
// each call names its routine sequence. The session record stays the door's
// (session()) for everything the calls do not cover, and the two ways mix
// freely: a call leaves the session as its routine leaves it, and what a
// call does not set its routine takes from the session as the door left it.
// A call that writes a line from a Look sets every attribute the Look has,
// whatever the session held; what a Look has no field for (a cursor
// position, ROWPOS and COLPOS) the door sets in the session before the call.
// ask() and key() set FORECOLOR alone of the line attributes, so a BACKCOLOR,
// BLINK, TABCOL or position set before them is the prompt's; clear() sets
// nothing, and CLEAR_SCREEN sends FORECOLOR and BACKCOLOR as they are.
//
// Sets (before the routine): the line attributes FORECOLOR, BACKCOLOR,
// TABCOL, CENTER, BOLD, BLINK, BELL (from a Look), OUTTEXT_S, INCASE (ask, key),
// MUSIC_S (play), PROGNAME_S, PROGB_S, PROGVER_S, NODESTATE (start), channel
// #1 (close_configuration); COLORSEQ_S emptied after a key that chose nothing
// (key). Reads (after it): ANSWER_S. Each routine reads and sets what its
// own header says.
#pragma once

#include <concepts>

#include "morvane/toolkit/session.h"

namespace morvane {

// The eight colours of the caller's terminal (FORECOLOR, BACKCOLOR).
enum Colour : int { black, red, green, yellow, blue, magenta, cyan, white };

// How a line looks: the one-shot line attributes that OUT_PUT and OUT_NOCR
// read and set back to these same defaults after every line.
struct Look {
  int colour = yellow;     // FORECOLOR
  int background = black;  // BACKCOLOR
  int column = 1;          // TABCOL: the line starts at this column (1: where it is)
  bool centred = false;    // CENTER: centred in 79 columns
  bool bright = true;      // BOLD
  bool blinking = false;   // BLINK
  bool bell = false;       // BELL: the caller's bell rings with the line
};

// The letters of an answer: INCASE 1 (upper), -1 (lower), 0 (as_typed).
// Upper comes first so that braces, ask(prompt, {}), make the default.
enum class Letters { upper, lower, as_typed };

// Who the door is, fixed in its code before start-up.
struct Identity {
  Bytes name;                      // PROGNAME_S: shown to the caller and on row 24
  Bytes short_name;                // PROGB_S: a DOS base name; the node lock is <short_name>.NET
  Bytes version;                   // PROGVER_S
  bool one_node_at_a_time = true;  // NODESTATE 0 (the node lock), else 1 (any number of nodes)
};

class Door {
 public:
  explicit Door(toolkit::Session& session) : s_(session) {}

  // The session record, for whatever the calls below do not cover.
  toolkit::Session& session() { return s_; }

  // PROGNAME_S, PROGB_S, PROGVER_S and NODESTATE from `who`, then INITIALIZE,
  // which returns only after a complete start-up. The configuration file
  // stays open on channel #1 for lines of the door's own.
  void start(const Identity& who);
  // Channel #1, the configuration file, closed: the door has read what it
  // wants of it (the text display takes channel #1 for its files).
  void close_configuration();

  // A whole line: `look` into the line attributes, OUTTEXT_S = text, OUT_PUT.
  void line(const Bytes& text = {}, const Look& look = {});
  // The same in a colour of its own, the other attributes at their defaults.
  // (A template so that braces, line(text, {}), make the default Look and
  // never colour 0, black: no colour is deduced from braces.)
  template <std::convertible_to<int> ColourNumber>
  void line(const Bytes& text, ColourNumber colour) {
    line(text, Look{.colour = static_cast<int>(colour)});
  }
  // The same, centred in 79 columns (CENTER = 1).
  void centred(const Bytes& text, int colour = yellow);
  // A piece of a line, which stays open for the next: as line(), by OUT_NOCR,
  // with a Look or a colour alone (braces, text(piece, {}), the default Look).
  void text(const Bytes& text, const Look& look = {});
  template <std::convertible_to<int> ColourNumber>
  void text(const Bytes& text, ColourNumber colour) {
    this->text(text, Look{.colour = static_cast<int>(colour)});
  }
  // A line whose bracketed keys are highlighted, "(Q)uit": `look` into the
  // line attributes, OUTTEXT_S = text, PROMPT_PUT; then OUT_PUT ends the line.
  void highlighted(const Bytes& text, const Look& look = {});
  // Both screens cleared (the status rows kept): CLEAR_SCREEN, which sends
  // the session's FORECOLOR and BACKCOLOR (after any line, the defaults).
  void clear();

  // A line typed by the caller and ended with Enter: FORECOLOR = colour,
  // OUTTEXT_S = prompt, INCASE from `letters`, IN_PUT; returns ANSWER_S.
  Bytes ask(const Bytes& prompt, Letters letters = Letters::upper, int colour = yellow);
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
  char key(const Bytes& prompt, const Bytes& keys, int colour = yellow);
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

  // The farewell and back to the board: DOOR_CLOSE.
  [[noreturn]] void close();

 private:
  void set_look(const Look& look);

  toolkit::Session& s_;
};

}  // namespace morvane
