// The caller's character set found at the start (INITIALIZE step 13, right
// after the line opens, label::kPortAndLock), when the sysop asks for it with
// MORVANE_UTF8=auto.
//
// The door asks the caller's terminal where its cursor is after a test
// character: at the start of the line, "é" in UTF-8 (two bytes), then the
// cursor-position request. A terminal that reads UTF-8 shows one character
// and answers column 2; one that shows each byte as a character (code page
// 437, Latin-1) answers column 3. The two cells are blanked again and the
// cursor put back at the start of the line. The answer is waited for up to
// kProbeWaitMs in the toolkit's one wait (the sysop's keys are left for
// later); a terminal that does not answer in that time, or answers any other
// column, gets code page 437. What the caller types meanwhile is dropped.
//
// Only a caller on the line who takes ANSI is asked: the request is an ANSI
// sequence. Every other caller, and every run without MORVANE_UTF8=auto,
// keeps the line's coding as the settings give it.
#pragma once

#include <cstdint>

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

inline constexpr std::int64_t kProbeWaitMs = 2000;

// Asks the caller's terminal and sets the line's coding by its answer.
// Reads: LOCALMODE, GRAPHICS, the setting MORVANE_UTF8, MSRPORT (the
// carrier looks). Sets: the line's UTF-8 coding.
void find_callers_character_set(Session& s);

}  // namespace morvane::toolkit
