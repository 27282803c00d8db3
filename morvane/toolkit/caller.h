// The caller and the run as the board and the toolkit know them, read-only:
// what a door asks most of the session, by plain names. Each reads the
// session variable it names, as it is at the moment of the call.
//
//   const morvane::Caller caller = door.caller();
//   if (caller.minutes_left() < 5) door.line("Quick, " + caller.first_name() + "!");
#pragma once

#include "morvane/platform/bytes.h"
#include "morvane/toolkit/session.h"

namespace morvane {

class Caller {
 public:
  explicit Caller(const toolkit::Session& s) : s_(&s) {}

  // FULLNAME_S: "John Smith", each name capitalised (NAME_SPLIT).
  const Bytes& full_name() const { return s_->FULLNAME_S; }
  // The first word of full_name(), "John".
  Bytes first_name() const;
  // LASTNAME_S: "Smith".
  const Bytes& last_name() const { return s_->LASTNAME_S; }
  // NODE: the node the caller is on.
  int node() const { return s_->NODE; }
  // SECSLEFT: the seconds the caller may still stay, as of the last minute's
  // time update (the status row's time left), and the whole minutes of it;
  // 0 when the time is up.
  int seconds_left() const;
  int minutes_left() const { return seconds_left() / 60; }
  // GRAPHICS 1: the caller's terminal takes ANSI colour and positions.
  bool ansi() const { return s_->GRAPHICS == 1; }
  // LOCALMODE 1: the caller sits at the board's own keyboard and screen.
  bool local() const { return s_->LOCALMODE == 1; }
  // SECLEVEL: the caller's security level, from the USERS record.
  int security_level() const { return static_cast<int>(s_->SECLEVEL); }
  // TIMESON: how often the caller has called, from the USERS record.
  int times_on() const { return static_cast<int>(s_->TIMESON); }
  // BBSNAME_S: the board's name (line 2 of the configuration file).
  const Bytes& board_name() const { return s_->BBSNAME_S; }
  // NETWORK 1: the board runs several nodes.
  bool several_nodes() const { return s_->NETWORK == 1; }
  // DOORPARMS_S: the command line's words after the configuration file (the
  // configuration file's own name when there are none).
  const Bytes& words() const { return s_->DOORPARMS_S; }

 private:
  const toolkit::Session* s_;
};

}  // namespace morvane
