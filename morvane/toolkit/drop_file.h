// PCBOARD.SYS: the drop file the board writes before it runs the door.
//
// The file is one record of SYSLEN bytes: 128 bytes of fixed fields and an
// extension (whatever follows, possibly nothing) carried as one opaque field.
// One field map, kSysFields, lays the 34 fields over the record at their
// places in the file's layout (drop_file_layout.h, which the board writer
// shares) and names the session variable each one is written back from; the reader at start-up and
// the write-back in DOOR_CLOSE both go through SYS_FIELDS. Every field is kept
// as its raw image, so a field the toolkit does not interpret goes back to the
// file byte for byte.
//
// The write-back keeps every field as the file holds it at closing time
// (another program may have changed it meanwhile) except the display,
// page-bell, caller-alarm and sysop-flag fields, which take the session's
// values, and the chat minutes, which grow by this run's chat time.
//
// Reads: PCBSYS_S, SECSNOW, SYSOPFIRST_S, SYSOPLAST_S, ESC_S, NETWORK,
// CHATSECS. Sets: SYSLEN, the field images, the values derived from them
// (SCREENON, GRAPHICS, GRTAG_S, GRCYAN_S, the data bits, LOCALMODE, LOCALUSER,
// BELLTAG_S, ALARMTAG_S, NODE, NODE_S, NODENUM_S, MCRPORT, MSRPORT, TIMELEFT,
// the caller's names, SYSOPUSER), ERRMODE and RETRIES at the write-back.
#pragma once

#include <array>

#include "morvane/toolkit/drop_file_layout.h"
#include "morvane/toolkit/session.h"

namespace morvane::toolkit {

// The longest record SYSLEN, a 16-bit record length, can hold.
inline constexpr int kSysMaxLength = 32767;

// A field of the map: its place, from the layout, and the session variable
// that holds its image.
struct SysField {
  int offset;
  int width;                 // -1: the extension, SYSLEN - 128 bytes
  Bytes Session::*variable;  // the session variable written back into the field
  bool kept_from_session;    // the write-back does not re-read it from the file
};

// The 34 fields of the record, in order: kSysFields[n - 1] is field n.
extern const std::array<SysField, 34> kSysFields;

// The field map over one record of SYSLEN bytes (step label 60420): the 34
// field images, image n at index n - 1. A record shorter than 128 bytes cannot
// carry the map: failure 50 (field overflow) goes to the failure trap, whose
// report ends the run.
std::array<Bytes, 34> SYS_FIELDS(Session& s, const Bytes& record);
// The record of SYSLEN bytes filled from the 34 session variables of the map,
// each left-justified in its field, padded with blanks or cut at the width.
Bytes sys_record(const Session& s);

// The seconds of a chat-minutes field image: its integer times 60, or 0
// for two blanks (no chat recorded yet).
double chat_seconds(const Bytes& chat_minutes);

// INITIALIZE step 10 (label 60043): reads the file, derives the session
// values, splits the caller's name. A missing file, one longer than
// kSysMaxLength bytes or a bad comm port field ends the run with exit code 16.
void read_drop_file(Session& s);
// DOOR_CLOSE step 14 (label 60416): re-reads the file and writes it back;
// nothing when SYSREAD is not 1. A file that has gone is failure 53 (it is
// not created), one shorter than at start-up failure 62 (nothing written).
void write_back_drop_file(Session& s);

}  // namespace morvane::toolkit
