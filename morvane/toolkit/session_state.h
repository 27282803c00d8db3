// The toolkit's own bookkeeping of a run: what its routines keep between
// calls that is no session variable of the system. This header is not
// installed: a door reaches none of it, so it may change with any release.
// The session holds one (Session::state()), made with it.
//
// The channels (#1 the configuration file and the text files shown, #2 one
// file at a time) and the columns of #3 and #4 for tabs; the line's queue of
// echo; the closing's and the exit's counts; the failure trap's marks; the
// tune playing on the local speaker; the serial data format; the door's
// hooks for the end of the run, and the end once it has come.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "morvane/platform/bytes.h"
#include "morvane/platform/files/files.h"
#include "morvane/platform/speaker.h"

namespace morvane::toolkit {

// The current column of an output channel, for tabs: 1 after a line end,
// advanced by every other byte written since (escape bytes included).
struct ChannelColumn {
  int column = 1;
  void advance(BytesView bytes);
  // The bytes of a tab to column n: blanks up to n, after a CR LF first when
  // the column is already beyond n.
  Bytes tab_to(int n) const;
};

struct SessionState {
  // --- Channels -----------------------------------------------------------
  std::unique_ptr<platform::File> channel1;  // #1 configuration file
  std::unique_ptr<platform::File> channel2;  // #2 one file at a time
  ChannelColumn port_column;                 // #3, the line itself is pc.line
  ChannelColumn console_column;              // #4, the console is pc.console
  Bytes port_queue;                          // #3 bytes held to go out in one write
  int port_queue_label = 0;                  // the step they belong to
  int data_bits = 8;                         // serial data format: 8, or 7 with even parity
  // The caller, PROGNAME_S, PROGVER_S and REMAIN_S as the watchers' side was
  // last told them (by the wait step, which tells it again only on a change).
  std::array<Bytes, 4> watch_told;

  // --- The status rows ------------------------------------------------------
  bool status_rows_drawn = false;  // STATUS_DRAW has drawn them once in this run

  // --- Failure handling and the end -------------------------------------------
  bool failure_logged = false;  // the current failure has its MORVANE.ERR entry
  bool report_running = false;  // a report, or the closing after it, is running
  int door_close_entries = 0;   // how often DOOR_CLOSE has been entered
  int door_exit_entries = 0;    // how often DOOR_EXIT has been entered

  // --- The end of the run -------------------------------------------------------
  // The door's hooks (Door::on_hang_up, on_end), each taken out when it runs,
  // so it runs once.
  std::function<void()> hang_up_hook;
  std::function<void()> end_hook;
  bool hung_up = false;           // the caller's hang-up has been found and told
  std::optional<int> ended_with;  // the exit code, once the run has ended
  // What cut the caller off, for the testing kit.
  enum class CutOff { none, inactivity, time_limit };
  CutOff cut_off_by = CutOff::none;

  // --- The door interface ---------------------------------------------------------
  // The configuration file's own lines, once the door has asked for them.
  std::optional<std::vector<Bytes>> configuration_lines;

  // --- Closing: values that persist for the run ------------------------------
  double last_dot_elapsed = 0;

  // --- Music on the local speaker, played while the door goes on ----------------
  std::deque<platform::Tone> tune_notes;  // the notes still to come
  std::int64_t tone_ends_ms = 0;          // when the sounding note is over (monotonic clock)
  bool tone_sounding = false;             // a note (or a rest) of a tune is under way
  int tone_hertz = 0;                     // the speaker's tone now
};

}  // namespace morvane::toolkit
