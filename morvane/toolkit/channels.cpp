// Channel #2: the one board or toolkit file open at a time; the raw writers
// of the line and the console, and the line's queue of held bytes. Once the
// run has ended, nothing more is written: the writers throw the end again.
#include "morvane/toolkit/channels.h"

#include "morvane/platform/failure.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/session_state.h"

namespace morvane::toolkit {

platform::File& channel2_file(Session& s) {
  if (!s.state().channel2) {
    throw platform::Failure(platform::failure::kBadFileMode, "no file open on channel #2");
  }
  return *s.state().channel2;
}

void port_write(Session& s, BytesView bytes) {
  again_if_ended(s);
  send_port_queue(s);
  s.pc.line.write(bytes);
  s.state().port_column.advance(bytes);
}

void queue_port_write(Session& s, int step_label, BytesView bytes) {
  again_if_ended(s);
  if (s.state().port_queue_label != step_label) send_port_queue(s);
  s.state().port_queue_label = step_label;
  s.state().port_queue.append(bytes);
  s.state().port_column.advance(bytes);
}

void send_port_queue(Session& s) {
  if (s.state().port_queue.empty()) return;
  // Taken out first: a failure report written meanwhile finds the queue
  // empty and does not send these bytes again.
  const Bytes bytes = std::move(s.state().port_queue);
  s.state().port_queue.clear();
  run_step(s, s.state().port_queue_label, [&] { s.pc.line.write(bytes); });
}

void console_write(Session& s, BytesView bytes) {
  again_if_ended(s);
  s.pc.console.set_window_bottom(s.WINBOTTOM);
  s.pc.console.write(bytes);
  s.state().console_column.advance(bytes);
}

}  // namespace morvane::toolkit
