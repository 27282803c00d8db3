// KRAVCHEK, the in-use flag utility: shows, sets or clears the tracking flag
// for the board's batch files, and tells them by its exit code whether a set
// succeeded.
//
//   KRAVCHEK DISPLAY   shows the flag; exit code 0
//   KRAVCHEK FLAGON    sets the flag; 0, or 16 when it was already on
//   KRAVCHEK FLAGOFF   clears the flag; exit code 0
//
// Only the first word of the command line counts, in any letter case. A
// missing or unknown word, and any unexpected failure, give a message and exit
// code 16. All output goes to standard output as ANSI text through DOS_PRINT;
// every run starts with a colour reset and a new line and ends with a reset.
#pragma once

#include "morvane/platform/bytes.h"
#include "morvane/platform/console/video.h"
#include "morvane/platform/process/process.h"
#include "morvane/platform/shared_flag.h"

namespace morvane::flagutil {

// The escape sequences of the utility's output; every colour is on black.
inline constexpr const char* kReset = "\x1b[0m";
inline constexpr const char* kBoldWhite = "\x1b[0;1;37;40m";
inline constexpr const char* kBlinkingRed = "\x1b[0;5;31;40m";
inline constexpr const char* kBlinkingGreen = "\x1b[0;5;32;40m";
inline constexpr const char* kLineEnd = "\r\n";

// The value FLAGON writes. Any value other than 0 reads as on.
inline constexpr std::uint8_t kFlagOn = 255;

// One run of the utility: reads the command line from `process`, acts on
// `flag`, writes to the process's standard output and ends the program with
// EXIT_CODE on `screen` (platform::ProgramEnd). Never returns.
//
// `flag` is first touched only once the keyword asks for it, so a flag that
// cannot be reached fails inside the run, after the opening reset, and a
// mistyped command line never creates one.
[[noreturn]] void KRAVCHEK_MAIN(platform::Process& process, platform::SharedFlag& flag,
                                platform::VirtualScreen& screen);

}  // namespace morvane::flagutil
