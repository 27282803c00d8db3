// The door interface in C: <morvane/door_c.h>, the toolkit for a door
// written in C, and through C for any language with a foreign-function
// interface. It compiles as C11 and as C++.
//
//   #include <morvane/door_c.h>
//
//   static void hello(struct mv_door* door, void* data) {
//     char word[21];
//     (void)data;
//     mv_line(door, mv_caller_full_name(door), MV_CYAN);
//     if (mv_ask(door, "Your favourite word? ", NULL, word, sizeof word) == MV_ENDED) return;
//     if (mv_key(door, "Again (Y,N)? ", "YN", MV_YELLOW) == 'N') mv_close(door);
//   }
//
//   int main(int argc, char** argv) {
//     static const struct mv_identity who = {"Hello", "HELLO", "1.0", 0, NULL};
//     return mv_run(argc, argv, &who, hello, NULL);
//   }
//
// Each function is one call of the C++ door interface (morvane::Door, in
// morvane/toolkit/door_interface.h) or one of the caller's facts
// (morvane::Caller, morvane/toolkit/caller.h), and its comment names it: it
// sets the session variables the call's routines read, calls them and hands
// back what they set, so every byte that reaches the caller and the local
// screen is a routine's, as from a door in C++.
//
// The end of the run. Whatever ends the run (the caller hanging up, the
// time used up, five minutes without a key, the sysop's F8, a failure the
// toolkit reports, mv_close) is found inside a call, and no exception ever
// crosses into the door's C code: the call keeps the end and returns at
// once, MV_ENDED (a call that gives a text gives NULL), and from then on
// every call returns at once the same way, with nothing sent to the caller
// or the local screen and no wait, and mv_ended() says 1. The door then
// returns from its function (code after the end runs, but can do nothing
// more), and mv_run() ends the run as the end said: no farewell after a
// hang-up, the exit code the end's. A fault of the door's own that the C++
// interface throws for (a menu without a key, a number of an empty range)
// and a colour or letter case out of its enumeration end the run the same
// way; when the door's function returns, the fault is told on standard
// error and mv_run() gives exit code 1, as morvane::run() does for a door in
// C++. Before the end, a call returns 0 or its result (MV_NO_KEY for a key
// that did not come), never MV_ENDED; a NULL door is a run that has ended.
//
// Texts are byte strings in code page 437 ended by a NUL byte; NULL is an
// empty text. The bytes of a file or a record, which may hold NUL bytes,
// come with their length. A text the toolkit gives back is the toolkit's
// and stays as it is until the time its function names; the door copies
// what it keeps longer.
//
// Nothing here is thread-safe: a door calls it from the thread that called
// mv_run(), or from the hooks and changes the toolkit calls there.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// The run of one door, the toolkit's: mv_run() makes it and hands it to
// the door's function and to its hooks and changes.
struct mv_door;

// What a call returns once the run has ended; and a call that waits for a
// key, when none came.
enum { MV_ENDED = -1, MV_NO_KEY = -2 };

// The eight colours of the caller's terminal, for FORECOLOR and BACKCOLOR.
enum mv_colour {
  MV_BLACK = 0,
  MV_RED = 1,
  MV_GREEN = 2,
  MV_YELLOW = 3,
  MV_BLUE = 4,
  MV_MAGENTA = 5,
  MV_CYAN = 6,
  MV_WHITE = 7
};

// How a line looks (morvane::Look): the one-shot line attributes. A field
// that is a switch is on when it is not 0. MV_LOOK_DEFAULT is the look a
// line has when the door says nothing of it.
struct mv_look {
  enum mv_colour colour;      // FORECOLOR
  enum mv_colour background;  // BACKCOLOR
  int column;                 // TABCOL: the line starts at this column (1: where it is)
  int centred;                // CENTER: centred in 79 columns
  int bright;                 // BOLD
  int blinking;               // BLINK
  int bell;                   // BELL: the caller's bell rings with the line
};
#define MV_LOOK_DEFAULT \
  { MV_YELLOW, MV_BLACK, 1, 0, 1, 0, 0 }

// The letters of an answer (morvane::Letters): INCASE 1, -1 and 0.
enum mv_letters { MV_UPPER = 0, MV_LOWER = 1, MV_AS_TYPED = 2 };

// How mv_ask() asks (morvane::Answer): the answer's most length (0: any
// length, as IN_PUT takes it), its letters, the prompt's colour.
struct mv_answer {
  int max_length;
  enum mv_letters letters;
  enum mv_colour colour;
};
#define MV_ANSWER_DEFAULT \
  { 0, MV_UPPER, MV_YELLOW }

// A framed box (morvane::Box), its look: at row 1 to 23 its lines are placed there,
// at row 0 it starts on the next line, at `column`.
struct mv_box_look {
  enum mv_colour frame;
  enum mv_colour text;
  int row;
  int column;
  int double_lines;  // the frame in double lines when not 0
};
#define MV_BOX_LOOK_DEFAULT \
  { MV_CYAN, MV_WHITE, 0, 1, 0 }

// Who the door is (morvane::Identity), fixed in its code.
struct mv_identity {
  const char* name;         // PROGNAME_S: shown to the caller and on row 24
  const char* short_name;   // PROGB_S: a DOS base name; the node lock is <short_name>.NET
  const char* version;      // PROGVER_S
  int any_number_of_nodes;  // 0: one node at a time, NODESTATE 0 (the node lock); else NODESTATE 1
  const char* about;        // what the door is, one line, for --help
};

// The door's own code that the toolkit calls with the run: the door's
// function, and its hooks. `data` is what the door gave with it.
typedef void (*mv_door_function)(struct mv_door* door, void* data);

// The bytes of a file or a record that a change works on.
struct mv_bytes;
// A change of a file or a record: it reads the bytes (mv_bytes_data) and
// sets them (mv_bytes_set, mv_bytes_append), while the file is locked.
typedef void (*mv_change_function)(struct mv_door* door, struct mv_bytes* bytes, void* data);

// --- The entry point ---------------------------------------------------------

// The door program's main() on Linux, and the whole of it (morvane::run()):
// "--help" and "--version" as the first argument are answered from `who` on
// standard output, and no door runs. Otherwise the PC is built, `who`
// started (INITIALIZE), the configuration file's own lines read, `door`
// called with the run and `data`, and when it returns the run closed
// (DOOR_CLOSE, the farewell), unless it has ended already. Returns the exit
// code for main(). A NULL `who` is a door without a name, which start-up
// refuses; a NULL `door` does nothing before the farewell.
int mv_run(int argc, char** argv, const struct mv_identity* who, mv_door_function door, void* data);
// 1 once the run has ended (see the top of this file), 0 before.
int mv_ended(const struct mv_door* door);

// --- The configuration file --------------------------------------------------

// The number of the configuration file's own lines, from line 5 on
// (Door::configuration()): read at the first call and channel #1 closed.
int mv_configuration_lines(struct mv_door* door);
// Line `index` (from 0) of them, and its length in `length` when that is
// not NULL; NULL for an index beyond them. The text stays until mv_run()
// returns.
const char* mv_configuration_line(struct mv_door* door, int index, size_t* length);
// Channel #1, the configuration file, closed unread (close_configuration()).
int mv_close_configuration(struct mv_door* door);

// --- Lines ---------------------------------------------------------------------

// A whole line in a colour, the other attributes at their defaults
// (line(text, colour)): OUT_PUT.
int mv_line(struct mv_door* door, const char* text, enum mv_colour colour);
// A whole line with a look of its own; NULL is MV_LOOK_DEFAULT (line(text, look)).
int mv_line_look(struct mv_door* door, const char* text, const struct mv_look* look);
// A line centred in 79 columns (centred()).
int mv_centred(struct mv_door* door, const char* text, enum mv_colour colour);
// A piece of a line, which stays open for the next, by OUT_NOCR (text()).
int mv_text(struct mv_door* door, const char* text, enum mv_colour colour);
int mv_text_look(struct mv_door* door, const char* text, const struct mv_look* look);
// A line whose bracketed keys are highlighted, "(Q)uit": PROMPT_PUT, then
// OUT_PUT (highlighted()). NULL is MV_LOOK_DEFAULT.
int mv_highlighted(struct mv_door* door, const char* text, const struct mv_look* look);
// Both screens cleared, the status rows kept: CLEAR_SCREEN (clear()).
int mv_clear(struct mv_door* door);
// The cursor of both screens to row 1 to 23, column 1 to 79 (move_to()): 1;
// 0, with nothing sent, for a place outside the caller's window.
int mv_move_to(struct mv_door* door, int row, int column);
// A frame round `count` lines (box()). NULL is MV_BOX_LOOK_DEFAULT.
int mv_box(struct mv_door* door, const char* const* lines, size_t count,
           const struct mv_box_look* look);

// --- Asking the caller ---------------------------------------------------------

// A line typed by the caller and ended with Enter (ask()); NULL `how` is
// MV_ANSWER_DEFAULT. The answer goes into `answer`, `size` bytes, cut to
// fit with its NUL byte (as snprintf cuts); returns its whole length. Once
// the run has ended, `answer` is empty.
int mv_ask(struct mv_door* door, const char* prompt, const struct mv_answer* how, char* answer,
           size_t size);
// A whole number from `lowest` to `highest`, asked again until it is one
// (number()): 0, with the number in `*number`, which stays as it was once the
// run has ended.
int mv_number(struct mv_door* door, const char* prompt, int lowest, int highest,
              enum mv_colour colour, int* number);
// One of `keys` (letters in either case, '\r' for Enter), asked with
// `prompt`, its bracketed keys highlighted (key()): the key, a letter in
// upper case.
int mv_key(struct mv_door* door, const char* prompt, const char* keys, enum mv_colour colour);
// The same with a time-out (key(prompt, keys, within)): the key, or
// MV_NO_KEY when `milliseconds` have passed first.
int mv_key_within(struct mv_door* door, const char* prompt, const char* keys, long milliseconds,
                  enum mv_colour colour);
// A key that waits, taken without waiting (key_waiting()): the key, or
// MV_NO_KEY.
int mv_key_waiting(struct mv_door* door);
// The toolkit's one wait step, for a loop of the door's own that looks with
// mv_key_waiting(): sleeps until a key, a byte from the caller or the next
// clock minute (wait_for_caller(s, true)), so that the loop never spins and
// the time limits still act.
int mv_wait(struct mv_door* door);
// A menu: each option ("(P)lay") a highlighted line, an empty line, then
// mv_key() with the options' bracketed keys (menu()): the key chosen.
int mv_menu(struct mv_door* door, const char* const* options, size_t count, const char* prompt,
            const struct mv_look* look);
// "Press <any key> to continue...", then any key: PRESS_ANYKEY (pause()).
int mv_pause(struct mv_door* door);
// "Press <ENTER> to continue <E> to end...": PRESS_ENTER (more()): 0 when
// the caller answered E, else 1.
int mv_more(struct mv_door* door);

// --- Files, music, dates ---------------------------------------------------------

// A text file shown page by page: SHOW_FILE (show_file()): 1; 0 when it was
// missing, after the missing-file message and its prompt.
int mv_show_file(struct mv_door* door, const char* name);
// A tune in the ANSI music notation: PLAY_MUSIC (play()).
int mv_play(struct mv_door* door, const char* tune);
// The day of the year (1 to 366) of a date MM-DD-YY or MM-DD-YYYY:
// DATE_DAYNUM (day_of_year()); 0 for a malformed date.
int mv_day_of_year(struct mv_door* door, const char* date);

// --- A door's own files that several nodes share ---------------------------------

// The whole file, read under the file layer's lock (read_file()), and its
// length in `length` when that is not NULL; "" when it does not exist.
// `step_label` names the step in a failure report (the door's own, below
// 60000). The bytes stay until the next mv_read_file() or mv_read_record().
const char* mv_read_file(struct mv_door* door, const char* name, int step_label, size_t* length);
// Read, changed by `change` and written back whole, all under the lock
// (change_file()). A NULL `change` writes the file back as it was.
int mv_change_file(struct mv_door* door, const char* name, int step_label,
                   mv_change_function change, void* data);
// Record `number` (from 1) of `record_length` bytes (read_record()); NUL
// bytes beyond the end. The bytes stay as mv_read_file()'s do.
const char* mv_read_record(struct mv_door* door, const char* name, int record_length, int number,
                           int step_label, size_t* length);
// The record changed and written back as one record (change_record()).
int mv_change_record(struct mv_door* door, const char* name, int record_length, int number,
                     int step_label, mv_change_function change, void* data);
// The bytes a change works on, and their length in `length` when that is
// not NULL; they stay until the bytes are set.
const char* mv_bytes_data(const struct mv_bytes* bytes, size_t* length);
// The bytes a change works on replaced by `length` bytes of `data`, or
// `data` added at their end.
int mv_bytes_set(struct mv_bytes* bytes, const char* data, size_t length);
int mv_bytes_append(struct mv_bytes* bytes, const char* data, size_t length);

// --- The end of the run ------------------------------------------------------------

// Code of the door's to run when the caller hangs up, and when the run ends,
// however it ends (on_hang_up(), on_end()), each once at most, with `data`:
// on a hang-up the hang-up's, then the end's, then the run ends without the
// farewell; otherwise the end's, before the farewell. The end's can still
// talk to the caller; in the hang-up's, a call that would talk to the
// caller returns MV_ENDED, and so does every call after it. A later registration replaces an
// earlier one; NULL takes it away.
int mv_on_hang_up(struct mv_door* door, mv_door_function hook, void* data);
int mv_on_end(struct mv_door* door, mv_door_function hook, void* data);
// The farewell and back to the board: DOOR_CLOSE (close()). Returns
// MV_ENDED: the door then returns from its function.
int mv_close(struct mv_door* door);

// --- The caller's facts ----------------------------------------------------------------

// The caller and the run, read-only, as the session holds them at the call
// (morvane::Caller), also once the run has ended. A text stays until
// mv_run() returns. FULLNAME_S, "John Smith"; its first word, "John";
// LASTNAME_S, "Smith".
const char* mv_caller_full_name(struct mv_door* door);
const char* mv_caller_first_name(struct mv_door* door);
const char* mv_caller_last_name(struct mv_door* door);
// NODE: the node the caller is on.
int mv_caller_node(struct mv_door* door);
// SECSLEFT: the seconds the caller may still stay, as of the last minute's
// update, and the whole minutes of it; 0 when the time is up.
int mv_caller_seconds_left(struct mv_door* door);
int mv_caller_minutes_left(struct mv_door* door);
// 1 when GRAPHICS is 1 (the terminal takes ANSI), LOCALMODE is 1 (the
// caller is at the board's own keyboard), NETWORK is 1 (several nodes).
int mv_caller_ansi(struct mv_door* door);
int mv_caller_local(struct mv_door* door);
int mv_caller_several_nodes(struct mv_door* door);
// SECLEVEL and TIMESON, from the caller's USERS record.
int mv_caller_security_level(struct mv_door* door);
int mv_caller_times_on(struct mv_door* door);
// BBSNAME_S, the board's name; DOORPARMS_S, the command line's words after
// the configuration file.
const char* mv_caller_board_name(struct mv_door* door);
const char* mv_caller_words(struct mv_door* door);

#ifdef __cplusplus
}  // extern "C"
#endif
