// The caller's line and the node lock; see the header for the lock's rules.
//
// The node-lock file is never written in place: create_exclusive() makes it
// complete under its name in one step, or reports that it is already there.
// So no node can find it missing, half written or written twice, and two
// nodes starting in the same moment can never both hold the door.
#include "morvane/toolkit/port_lock.h"

#include <optional>

#include "morvane/platform/failure.h"
#include "morvane/platform/line_settings.h"
#include "morvane/platform/process.h"
#include "morvane/toolkit/channels.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/closing.h"
#include "morvane/toolkit/exit.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/field_image.h"
#include "morvane/toolkit/labels.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/sysop_keys.h"

namespace toolkit {

namespace {

void put_line(Session& s, const Bytes& text) {
  s.OUTTEXT_S = text;
  OUT_PUT(s);
}

// Lock conflicts on the node-lock file are retried.
void expect_lock_conflicts(Session& s) {
  s.ERRMODE = 70;
  s.RETRIES = 0;
}

// Line 3 of the node-lock file: the node holding the lock. The reading is
// one step from open to close, so that a lock conflict is repeated from a
// fresh open, never while this node holds its own lock on the file. A file
// short of its three lines is one another node is still writing (where the
// file system makes it in place, under its lock): a lock conflict too.
// Nothing: the file went between this run's create and its reading (the
// node that held the door ended just then), and the door is free again.
std::optional<Bytes> read_lock_holder(Session& s, const Bytes& name) {
  expect_lock_conflicts(s);
  std::optional<Bytes> holder;
  run_step(s, label::kPortAndLock, [&] {
    s.channel2.reset();
    try {
      s.channel2 = s.pc.files.open(name, {platform::FileMode::Input, platform::FileAccess::Read});
    } catch (const platform::Failure& failure) {
      if (failure.number() == platform::failure::kFileNotFound) return;
      throw;
    }
    channel2_file(s).lock();
    Bytes lines[3];
    for (Bytes& line : lines) {
      if (channel2_file(s).at_end()) {
        s.channel2.reset();  // closing lets go of the lock
        throw platform::Failure(platform::failure::kPermissionDenied,
                                name + ": still being written");
      }
      line = channel2_file(s).read_line();
    }
    channel2_file(s).unlock();
    s.channel2.reset();
    holder = lines[2];
  });
  return holder;
}

[[noreturn]] void refuse(Session& s, const Bytes& holder) {
  s.pc.process.tell_standard_error(node_lock_name(s) + ": node " +
                                   quoted_as_shown(trim_blanks(holder)) + " is using the door");
  put_line(s, "");
  put_line(s, "The other node is using this DOOR . . .");
  put_line(s, "Please try again later . . .");
  put_line(s, "");
  s.PAUSE = 4;
  PAUSE_TENTHS(s);
  s.NODESTATE = 0;  // the file is the other node's: DOOR_EXIT must leave it
  s.pc.files.remove_at_abrupt_end("");
  DOOR_CLOSE(s);
}

// What the sysop most likely did not mean, told on standard error while the
// run goes on as it would: a setting for a caller on a line while the drop
// file says the caller is local, or a caller's COM port on the default
// device because no setting names one.
void tell_line_settings_left_aside(Session& s) {
  const platform::LineSettings line = platform::read_line_settings(s.pc.process);
  auto tell = [&](const std::string& text) { s.pc.process.tell_standard_error(text); };
  if (s.LOCALMODE == 1) {
    const std::string local = s.PCBSYS_S + ": the caller is local (connect \"Local\"), so ";
    if (line.socket) tell(local + "MORVANE_SOCKET=" + *line.socket + " is not used");
    if (line.stdio) tell(local + "MORVANE_STDIO=1 is not used");
    return;
  }
  if (line.socket || line.stdio) return;
  const int port = s.COMPORT_S == "1" ? 1 : s.COMPORT_S == "2" ? 2 : 0;
  const bool named = port == 1 ? line.com1_device.has_value() : line.com2_device.has_value();
  if (port != 0 && !named)
    tell(s.PCBSYS_S + ": the caller is on COM" + std::to_string(port) + " and no " +
         platform::LineSettings::com_setting(port) + " names its device, so it is " +
         line.com_device(port));
}

}  // namespace

Bytes node_lock_name(const Session& s) {
  return s.PROGB_S + "NET";
}

void build_port_open_text(Session& s) {
  s.PORTOPEN_S = "COM" + s.COMPORT_S + ":" + s.PORTSPEED_S;
  s.PORTOPEN_S += s.GRMODE_S == "7" ? ",E,7,1" : ",N,8,1";
  s.PORTOPEN_S += s.ERRCORR_S == "-1" ? ",DS,CD,CS" : ",DS,CD";
}

void open_port(Session& s) {
  tell_line_settings_left_aside(s);
  if (s.LOCALMODE == 1) return;  // a local caller has no line
  build_port_open_text(s);
  run_step(s, label::kPortAndLock, [&] { s.pc.line.open(s.PORTOPEN_S); });
  s.USEPUT = 1;
}

void take_node_lock(Session& s) {
  if (s.NODESTATE != 0 || s.NETWORK != 1) return;
  Bytes name = node_lock_name(s);

  Bytes date = date_text(s);
  CLOCK_TEXT(s);
  Bytes contents = date + "\r\n" + s.TIMENOW_S + "\r\n" + s.NODE_S + "\r\n";
  // A file that goes between the create and the reading is made again; a
  // door that other nodes keep taking and leaving that fast is, after a
  // while, read as the trap reads a missing file.
  constexpr int kCreateTries = 75;
  std::optional<Bytes> holder;
  for (int tries = 1; !holder; ++tries) {
    expect_lock_conflicts(s);
    bool created = false;
    run_step(s, label::kPortAndLock,
             [&] { created = s.pc.files.create_exclusive(name, contents); });
    if (created) {
      s.NODESTATE = 2;
      s.pc.files.remove_at_abrupt_end(name);
    }
    // Whether just created or already there, line 3 decides.
    holder = read_lock_holder(s, name);
    if (!holder && tries == kCreateTries) {
      expect_lock_conflicts(s);
      run_step(s, label::kPortAndLock, [&] {
        throw platform::Failure(platform::failure::kFileNotFound, name + ": made and gone again");
      });
    }
  }
  if (*holder != s.NODE_S) refuse(s, *holder);
  s.NODESTATE = 2;
  s.pc.files.remove_at_abrupt_end(name);  // this run's now, also if taken over
}

}  // namespace toolkit
