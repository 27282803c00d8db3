// The toolkit's inner helpers: routines its own files share that are no
// door's business. This header is not installed (cmake/door_kit.cmake
// installs the door author's headers); the toolkit's files and the tree's
// own tests include it. Each helper is defined in the file named above it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "morvane/platform/bytes.h"
#include "morvane/platform/speaker.h"
#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// --- Start-up (startup.cpp) ---------------------------------------------------

// INITIALIZE step 4: the start values and fixed texts. Reads: SECSNOW. Sets:
// STARTSECS, DOORSTART, LASTKEYSECS, TABCOL, BOLD, INCASE, STATUSPAGE,
// USEPUT, the data bits, GRAPHICS, SYSOPUSER, CHATSECS, SCREENON, WINBOTTOM, CR_S,
// LF_S, ESC_S, CLS_S, GRTAG_S, REVERSE_S, REVBLINK_S, ALERT_S, TOOLVER_S,
// TOOLDATE_S, TOOLNAME_S, CREDIT_S.
void set_start_values(Session& s);
// INITIALIZE step 15: a chat-minutes field above 1440 minutes shows MV26
// and closes the door (does not return then). Reads: CHATMIN_S.
void check_chat_time(Session& s);

// --- The start-up refusal (exit.cpp) -------------------------------------------
//
// A start-up check refused the run. Its message goes to the local screen
// with the plain screen print and the run ends with exit code 16: nothing
// reaches the caller and no file is written. Beside the system's own words,
// one line on standard error says why in plain terms: the file and the
// system's error text where a file is missing.

// Prints a start-up message on the local screen, tells `why` on standard
// error and ends with exit code 16. Reads and sets nothing of the session
// but the local screen.
[[noreturn]] void startup_fail(Session& s, const Bytes& message, const std::string& why);
// The same for a file that a start-up check did not find: `why` is the file
// system's reason ("KRAVMSGS.CFG: No such file or directory"). Reads and
// sets nothing of the session but the local screen.
[[noreturn]] void startup_fail_missing(Session& s, const Bytes& message, const Bytes& name);
// A text read from a board file, in double quotes, each byte as the PC's
// screen shows it (in UTF-8), for a line on standard error: no byte of it can
// act on the sysop's terminal.
std::string quoted_as_shown(BytesView text);

// --- The end of the run (exit.cpp) ------------------------------------------------
//
// Every end the toolkit makes itself (DOOR_EXIT, a lost carrier) goes
// through end_run, which keeps the exit code: from then on every byte the
// channels would send and every wait throws the end again (again_if_ended),
// so a door that swallowed it sends nothing more.

// Runs the door's hooks, each at most once in the run: the hang-up's first
// when `hang_up`, then the end's. A hook cut short by the end of the run
// inside it passes that end on. Reads and sets: the hooks.
void run_end_hooks(Session& s, bool hang_up);
// Keeps `code` as the run's end and ends the run with it. Sets: the end.
[[noreturn]] void end_run(Session& s, int code);
// Throws the run's end again once it has come; nothing before. Reads: the end.
void again_if_ended(const Session& s);

// --- The console cursor (colours.cpp) ------------------------------------------

// The console cursor back where the caller's text goes on. Reads: CURROW,
// CURCOL, shown or hidden as CURSORON says, in the shape CURSTART /
// CURSTOP. Sets: CURROW, CURCOL and CURPAGE, read back from the screen.
void put_cursor_back(Session& s);

// --- The sysop's keys (sysop_keys.cpp, time_limits.cpp) ------------------------

// "The <door> DOOR program has been resumed . . ." in white, cyan, green and
// white, and an empty line: the door is back after the shell or a chat.
// Reads: PROGNAME_S. Sets: what OUT_PUT sets.
void program_resumed_lines(Session& s);
// The sysop's Up and Down keys: five minutes more or less, at most a day
// and at least five minutes left; Up gives every warning again. Reads:
// TIMELEFT, ELAPSED, CHATSECS. Sets: TIMELEFT, WARNLEVEL (Up), and what
// TIME_UPDATE sets.
void sysop_time_up(Session& s);
void sysop_time_down(Session& s);

// --- Text display (text_display.cpp) -------------------------------------------

// The name of a file's graphics version: "G" added to the base name of the
// last part of the path.
Bytes graphics_name(const Bytes& name);

// --- Caller input (input.cpp, char_in.cpp) -------------------------------------

// INCASE applied to ANSWER_S: 1 letters a to z made upper case, -1 A to Z
// made lower case, any other value as typed. Reads: INCASE. Sets: ANSWER_S.
void apply_answer_case(Session& s);

// Bytes a remote caller's line took in together that CHAR_IN has not yet
// taken: read without a look at the device. Reads: LOCALMODE.
bool caller_bytes_held(Session& s);
// Before a turn's look at the sysop's keyboard: when no such bytes are held,
// CHAR_IN reads the line's device next, so the look asks the keyboard
// itself (unless a wait has just watched it), and a key that came before
// those bytes goes first. While bytes are held the look stays the cheap one.
void keys_before_the_line(Session& s);

// --- Music on the local speaker (music.cpp) ------------------------------------

// A tune as the speaker plays it: its notes and rests, in order.
struct Tune {
  std::vector<platform::Tone> tones;  // each note's sound and its silence, in order
  bool foreground = false;            // MF: played before PLAY_MUSIC returns
};
// The tune of a music text in the notation of music.h.
Tune parse_tune(const Bytes& music);
// Starts the notes whose time has come and gives the moment the sounding
// note is over (kNoDeadline when nothing plays). The wait step calls it.
// Reads and sets: the tune's state (tune_notes, tone_ends_ms, tone_sounding,
// tone_hertz).
std::int64_t play_due_tones(Session& s);

}  // namespace morvane::toolkit
