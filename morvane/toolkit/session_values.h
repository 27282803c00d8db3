// The named values of the session's number fields.
//
// The fields stay plain integers, set as the system sets them; these names
// keep the system's own numbers, so code reads without their table at hand.
#pragma once

namespace morvane::toolkit {

// The eight ANSI colours of the caller's terminal, for FORECOLOR, BACKCOLOR
// and the fields that keep one (LASTFORE, LASTBACK, LOCALFORE, CHATFORE): n
// is sent as 30 + n for the foreground, 40 + n for the background.
namespace colour {
inline constexpr int kBlack = 0;
inline constexpr int kRed = 1;
inline constexpr int kGreen = 2;
inline constexpr int kYellow = 3;
inline constexpr int kBlue = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kCyan = 6;
inline constexpr int kWhite = 7;
}  // namespace colour

// INMODE: what the input engine IN_PUT asks for; 0 while no request runs.
namespace input_mode {
inline constexpr int kNone = 0;      // no request; IN_PUT takes it as kLine
inline constexpr int kLine = 1;      // IN_PUT: a whole line, ended by Enter
inline constexpr int kAnyKey = 2;    // IN_ANYKEY: any key, unseen
inline constexpr int kOneKey = 3;    // IN_ONEKEY: one key or Enter, echoed
inline constexpr int kPollEcho = 4;  // IN_POLLECHO: one turn, echoed
inline constexpr int kPoll = 5;      // IN_POLL: one turn, nothing shown or kept
}  // namespace input_mode

// STATUSPAGE: the page status row 25 shows, and the sysop's key for it.
namespace status_page {
inline constexpr int kMessage = 0;       // a message on row 25 (F3); redrawn as kStandard
inline constexpr int kKeyHelp = 1;       // Home: the sysop's keys
inline constexpr int kStandard = 2;      // End: the caller's statistics and the flags
inline constexpr int kAreas = 3;         // PgUp: the message areas (rows 24 and 25)
inline constexpr int kCallerRecord = 4;  // PgDn: phones, dates, comments (rows 24 and 25)
inline constexpr int kCredit = 5;        // F1: the toolkit's name, release and credit
inline constexpr int kShellRefused = 6;  // F5 with too little memory for a shell
inline constexpr int kSysopFlag = 7;     // Alt-N, Alt-X: row 24's sysop flag alone
inline constexpr int kFlagGroup = 8;     // F4, F7: row 25's flag group alone
inline constexpr int kMemory = 9;        // F6: memory and string space left
inline constexpr int kAlias = 10;        // F2: the caller's alias
}  // namespace status_page

// NODESTATE: the node lock, which keeps a door to one node at a time.
namespace node_state {
inline constexpr int kOneNodeAtATime = 0;    // start-up takes the lock (several nodes); none held
inline constexpr int kAnyNumberOfNodes = 1;  // no node lock
inline constexpr int kLockHeld = 2;          // this run holds the lock: DOOR_EXIT removes it
}  // namespace node_state

// ERRMODE: the failure the next operation expects, by its failure number.
namespace error_mode {
inline constexpr int kNone = 0;
inline constexpr int kSkipped = 1;       // set by the trap: a missing file was skipped
inline constexpr int kSkipMissing = 53;  // a missing file is skipped (file not found)
inline constexpr int kRetryLocks = 70;   // lock conflicts are repeated, RETRIES set to 0 first
}  // namespace error_mode

}  // namespace morvane::toolkit
