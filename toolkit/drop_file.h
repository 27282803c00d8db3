// PCBOARD.SYS: the drop file the board writes before it runs the door.
//
// One field map, SYS_FIELDS, lays the 34 fields over the record; the reader
// at start-up and the write-back in DOOR_CLOSE both use it. The write-back
// keeps every field as the file holds it at closing time except the display,
// page-bell, caller-alarm and sysop-flag fields and the chat minutes.
#pragma once

#include <array>

#include "toolkit/session.h"

namespace toolkit {

struct SysField {
  int offset;
  int width;  // -1: the extension, to the end of the record
};

// The 34 fields of the record, in order.
extern const std::array<SysField, 34> kSysFields;

// Splits `record` (SYSLEN bytes) into the 34 field images; failure when the
// record is shorter than 128 bytes.
std::array<Bytes, 34> SYS_FIELDS(Session& s, const Bytes& record);

// INITIALIZE step 10 (label 60043).
void read_drop_file(Session& s);
// DOOR_CLOSE step 14 (label 60416).
void write_back_drop_file(Session& s);

}  // namespace toolkit
