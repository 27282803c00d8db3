// PCBOARD.SYS's layout: where each of the record's 34 fields lies and what
// kind of value it holds. The toolkit's field map reads and writes the file
// by it, and the board writer lays out the files it writes by it, so the
// reader and the writer can never disagree on a field's place.
//
// Texts are left-justified and blank-padded; integers are 2-byte
// little-endian images of a 16-bit integer; a byte field is one byte. The
// extension is whatever follows the 128 fixed bytes, possibly nothing.
//
// Depends on the standard library only.
#pragma once

#include <array>
#include <cstddef>

namespace morvane::toolkit {

// The fields by number, 1 to 34, in record order.
namespace sys_field {
enum : int {
  kDisplay = 1,
  kPrinter,
  kPageBell,
  kAlarm,
  kSysopFlag,
  kErrorCorrected,
  kGraphics,
  kNodeChat,
  kPortSpeed,
  kConnectSpeed,
  kUserRecord,
  kFirstName,
  kPassword,
  kLogonMinute,
  kMinutesUsed,
  kLogonTime,
  kMinutesAllowed,
  kKbytes,
  kConference,
  kConferencesJoined,
  kConferencesScanned,
  kAddMinutes,
  kChatMinutes,
  kLanguage,
  kFullName,
  kMinutesLeft,
  kNode,
  kEventTime,
  kEventActive,
  kSlideEvent,
  kMessageNumber,
  kCommPort,
  kReserved,
  kExtension,
};
}  // namespace sys_field

// Length of the fixed part of the record.
inline constexpr int kSysFixedLength = 128;

// What a field holds.
enum class SysFieldKind {
  text,       // blank-padded bytes; the switches "-1" on, " 0" off
  integer,    // a 16-bit integer, 2 bytes little-endian
  byte,       // one byte
  extension,  // the bytes after the fixed part
};

// Where a field lies in the record.
struct SysFieldPlace {
  int offset;
  int width;  // -1: the extension, to the end of the record
  SysFieldKind kind;
};

// The 34 places in record order: kSysLayout[n - 1] is field n.
inline constexpr std::array<SysFieldPlace, 34> kSysLayout = {{
    {0, 2, SysFieldKind::text},          // display
    {2, 2, SysFieldKind::text},          // printer
    {4, 2, SysFieldKind::text},          // page bell
    {6, 2, SysFieldKind::text},          // caller alarm
    {8, 1, SysFieldKind::text},          // sysop flag
    {9, 2, SysFieldKind::text},          // error corrected
    {11, 1, SysFieldKind::text},         // graphics: "Y", "N" or "7"
    {12, 1, SysFieldKind::text},         // node chat
    {13, 5, SysFieldKind::text},         // port speed
    {18, 5, SysFieldKind::text},         // connect speed
    {23, 2, SysFieldKind::integer},      // user record number
    {25, 15, SysFieldKind::text},        // first name
    {40, 12, SysFieldKind::text},        // password
    {52, 2, SysFieldKind::integer},      // log-on minute of the day
    {54, 2, SysFieldKind::integer},      // minutes used
    {56, 5, SysFieldKind::text},         // log-on time HH:MM
    {61, 2, SysFieldKind::integer},      // minutes allowed
    {63, 2, SysFieldKind::integer},      // kilobytes allowed
    {65, 1, SysFieldKind::byte},         // conference
    {66, 5, SysFieldKind::text},         // conferences joined: 40 bits
    {71, 5, SysFieldKind::text},         // conferences scanned: 40 bits
    {76, 2, SysFieldKind::integer},      // minutes added
    {78, 2, SysFieldKind::integer},      // chat minutes; two blanks: none yet
    {80, 4, SysFieldKind::text},         // language
    {84, 25, SysFieldKind::text},        // full name
    {109, 2, SysFieldKind::integer},     // minutes left
    {111, 1, SysFieldKind::byte},        // node
    {112, 5, SysFieldKind::text},        // event time HH:MM
    {117, 2, SysFieldKind::text},        // event active
    {119, 2, SysFieldKind::text},        // slide event
    {121, 4, SysFieldKind::text},        // message number
    {125, 1, SysFieldKind::text},        // comm port: "0", "1" or "2"
    {126, 2, SysFieldKind::text},        // reserved
    {128, -1, SysFieldKind::extension},  // the extension
}};

// The place of field `number` (1 to 34).
constexpr const SysFieldPlace& sys_place(int number) {
  return kSysLayout[static_cast<std::size_t>(number - 1)];
}

}  // namespace morvane::toolkit
