// The console device "CONS:": an ANSI console driver on the virtual screen.
//
// Two layers inside, kept in the source tree and not installed (they may
// change with any release): a parser turns the byte stream into actions and
// an interpreter carries them out on the virtual screen, as a DOS ANSI
// console driver does. Console joins the two for callers that write bytes;
// a sequence split over several write() calls acts exactly as if written in
// one piece.
#pragma once

#include <cstdint>
#include <memory>

#include "morvane/platform/bytes.h"
#include "morvane/platform/console/video.h"

namespace morvane::platform {

class Console {
 public:
  explicit Console(VirtualScreen& screen);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void write(BytesView bytes);
  // The last row of the scrolling window (25, the whole screen, at first).
  // While the cursor is inside the window, a line feed or a wrap on its last
  // row scrolls the window alone, so rows below it (the sysop's status rows)
  // are never scrolled or written by running text.
  void set_window_bottom(int row);
  // The attribute text is written in now (07 until a colour sequence arrives).
  std::uint8_t attribute() const;
  // True while the bytes written so far end inside an escape sequence that
  // the next write goes on with.
  bool in_sequence() const;

 private:
  struct Driver;
  std::unique_ptr<Driver> driver_;
};

}  // namespace morvane::platform
