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

}  // namespace morvane::toolkit
