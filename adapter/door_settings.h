// How the door reaches the caller, and the settings that tell it so.
//
// The drop file says how the board has the caller (local, a serial line, a
// telnet socket); the adapter's options can say more: --stdio, the caller
// is on the door's standard input and output whatever the drop file says
// (boards that run doors on a pseudo-terminal or pipes), and --telnet=0|1,
// telnet handling on that line (on for a socket, off otherwise, when not
// given). With --stdio a caller the drop file calls local (DOOR32.SYS comm
// type 0, DOOR.SYS "COM0:") is a remote caller on standard input and output
// too: boards that run doors on a pseudo-terminal write it so.
//
// Where the drop file and what the adapter finds of the caller's transport
// disagree, a line says so (for standard error), and the settings are as
// above: --stdio given for a caller the drop file puts elsewhere; without
// it, a socket or serial descriptor the drop file names that is no open
// socket or terminal here, a DOOR.SYS port whose device is no device here,
// and a local caller whose standard input is a socket or a pipe.
//
// A serial caller of DOOR32.SYS is on the descriptor the file names; the door
// opens it again as /dev/fd/<n>, as COM1. A serial caller of DOOR.SYS on
// "COMn:" is on the device the setting MORVANE_COMn names, else on
// /dev/ttyS<n-1>; PCBOARD.SYS names COM2 for n = 2 and COM1 otherwise.
//
// The settings come out as shell lines, `export NAME='value'`, one per line,
// each value quoted so that the shell takes it as it stands. Every caller
// gets MORVANE_SOCKET, MORVANE_STDIO and MORVANE_TELNET (an empty
// MORVANE_SOCKET counts as unset), so a setting left over in the board's
// environment never takes the door elsewhere; a serial caller also gets the
// device of its COM port.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "adapter/board_drop_file.h"

namespace morvane::adapter {

struct LineOptions {
  bool stdio = false;
  std::optional<bool> telnet;
};

struct Connection {
  enum class Kind { kLocal, kSerial, kSocket, kStdio };
  // Where the drop file and the caller's transport disagree, one line each.
  std::vector<std::string> disagreements;
  Kind kind = Kind::kLocal;
  int socket = -1;
  int com_port = 0;        // the COM port PCBOARD.SYS names: 0 none, 1 or 2
  std::string com_device;  // a serial caller: the device of that port
  bool telnet = false;
  std::string speed;  // PCBOARD.SYS's port and connect speed, at most 5 digits
};

// A setting of the adapter's environment, nullopt when it is not set.
using SettingLookup = std::function<std::optional<std::string>(const std::string& name)>;

// What the adapter finds of the board's hand-over: what one of its
// descriptors is, and whether a path names a character device. Either left
// empty: not looked at.
struct HandOver {
  enum class Descriptor { kClosed, kSocket, kTerminal, kPipe, kOther };
  std::function<Descriptor(int number)> descriptor;
  std::function<bool(const std::string& path)> is_device;
};

// What the drop file says of the caller's line, in its own terms ("comm
// type 0 says the caller is local", "COM1: names a serial port").
std::string said(const BoardCaller& caller);
// What a descriptor of the hand-over is, in words ("a socket", "not open").
std::string descriptor_text(HandOver::Descriptor kind);

// DropFileError (on the speed's line) when a serial caller's speed does not
// fit the five digits of PCBOARD.SYS, or there is none.
Connection choose_connection(const BoardCaller& caller, const LineOptions& options,
                             const SettingLookup& setting, const HandOver& hand_over = {});

// The text in single quotes for the shell, a ' inside as '\''.
std::string shell_quoted(const std::string& text);

// The export lines for the door, each ended by a line feed.
std::string export_lines(const Connection& connection);

}  // namespace morvane::adapter
