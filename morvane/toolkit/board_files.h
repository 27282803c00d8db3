// PCBOARD.DAT and the caller's USERS record, read once at start-up.
//
// PCBOARD.DAT is read as comma-separated items (with one value per line and
// no commas, item n is line n); the first 150 are kept in PCBDAT_S(1..150),
// and items 1 (version), 29 (USERS path), 77 (local display type), 90
// (network switch) and 110 (local colour) are interpreted. The paths and
// switches taken from it are used without their surrounding blanks, so a
// blank-padded USERS path still names the file. Only the first 64 KB of it
// are read (the 150 items take a few KB), so a file of endless lines is
// failure 6, never megabytes held for the run.
//
// The USERS file holds 400-byte records; record n is the caller's when n is
// the user record number of PCBOARD.SYS.
//
// Reads: PCBSYS_S, USERREC_S, ESC_S. Sets: PCBDAT_S, USERSPATH_S, NETTEXT_S,
// NETWORK, DISPMODE, LOCALFORE, LOCALCYAN_S, USERPW_S, DATAPHONE_S,
// VOICEPHONE_S, LASTON_S, DIRSCAN_S, EXPDATE_S, COMMENT1_S, COMMENT2_S,
// SECLEVEL, TIMESON, UPLOADS, DOWNLOADS, CONFMAP_S; ERRMODE kRetryLocks and
// RETRIES 0 on a network board (left so until the end of start-up).
#pragma once

#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// Length of one USERS record.
inline constexpr int kUsersRecordLength = 400;

// INITIALIZE step 11 (label::kBoardData). A missing file ends the run with exit
// code 16; a version other than 14.x shows three lines, pauses 3 seconds and
// ends it with exit code 0.
void read_board_data(Session& s);
// INITIALIZE step 12 (label::kUsersFile).
void read_users_record(Session& s);

// YYMMDD rearranged as MM-DD-YY.
Bytes month_day_year(const Bytes& yymmdd);
// The 40 conference flags of five bytes: "X" for a set bit, a blank for a
// clear one, least significant bit of each byte first.
Bytes conference_map(const Bytes& five_bytes);

}  // namespace morvane::toolkit
