// The terminal mirror: the virtual screen shown on the sysop's terminal.
//
// When the door's standard output is a terminal, the 80x25 virtual screen is
// drawn on it, on the terminal's alternate screen so that the sysop's own
// screen comes back untouched at the end. Characters go out as UTF-8 (code
// page 437 glyphs), attributes as ANSI colours: the PC colour's red and blue
// bits swap places to give the ANSI colour number, bright is bold, blink is
// SGR 5, and the background is always set (the PC's black is black, whatever
// the terminal's own default). The cursor stands where the virtual cursor
// stands, shown or hidden, a block for a tall cursor shape and an underline
// otherwise. A bell counted on the virtual screen sounds as BEL.
//
// Drawing is by differences: ScreenPainter keeps a copy of the cells last
// drawn and sends only the changed ones, moving the cursor only where a run of
// changes starts and sending a colour change only where the attribute
// changes. Autowrap is off while the mirror owns the terminal, so writing the
// last column never scrolls. A terminal smaller than 80x25 shows the top-left
// part; a change of the terminal's size redraws everything.
//
// Writes never wait on the terminal: a sysop's terminal that stops reading
// (a remote session frozen, output stopped) never holds up the caller. What
// the terminal does not take at once is kept and sent when it takes bytes
// again (write_descriptor() is polled for it); meanwhile the changes of the
// screen are not sent, and once it has caught up the whole screen is drawn
// afresh, as each watcher's is. Only giving the terminal back (before the
// sysop's shell, at the end) waits, kGiveBackMs at most.
//
// With no terminal, or one whose foreground is another process group, the
// mirror is headless: the virtual screen works all the
// same and nothing is drawn. Once the terminal goes away (a write fails, or
// the sysop's terminal hung up) the mirror goes headless for the rest of the
// run; on a hang-up it first gives a terminal that is still there its own
// screen back. The restore bytes are handed to the terminal restore record at start,
// so a signal handler can put the terminal back too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "morvane/platform/console/video.h"

namespace morvane::platform {

// Builds the escape text that brings a terminal from what it was last given
// to what the virtual screen shows now. Pure: it only returns text.
class ScreenPainter {
 public:
  explicit ScreenPainter(const VirtualScreen& screen);

  // Takes the terminal over: alternate screen, autowrap off, colours reset.
  static std::string enter_sequence();
  // Gives it back: cancels a sequence cut short, resets the colours, shows
  // the cursor in the terminal's own shape, autowrap on, main screen back.
  static std::string leave_sequence();

  // Forgets what the terminal shows; the next paint clears it and draws all.
  void invalidate() { valid_ = false; }

  // True when the next paint has something to draw: the terminal was
  // forgotten, or the screen changed since the last paint.
  bool stale() const { return !valid_ || screen_.generation() != painted_; }

  // The text that updates a terminal of `rows` x `columns` (the part of the
  // virtual screen that fits); empty when nothing changed.
  std::string paint(int rows, int columns);

  // The SGR sequence of a PC attribute on the screen's adapter.
  static std::string attribute_sequence(std::uint8_t attr, Adapter adapter);

 private:
  void move_to(std::string& out, int row, int column);
  void put_cell(std::string& out, int row, int column, Cell cell, int columns);
  // What the terminal shows at a screen position (row and column from 1).
  Cell& drawn(int row, int column) {
    return drawn_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  }

  const VirtualScreen& screen_;
  std::array<std::array<Cell, VirtualScreen::kColumns>, VirtualScreen::kRows> drawn_{};
  bool valid_ = false;
  std::uint64_t painted_ = 0;  // the screen's generation at the last paint
  int pen_ = -1;               // attribute the terminal writes in; -1 unknown
  int row_ = -1;               // where the terminal's cursor is; -1 unknown
  int column_ = -1;
  int cursor_visible_ = -1;  // -1 unknown
  int cursor_block_ = -1;    // -1 unknown
  int bells_;
};

// The size of the terminal on fd; 25 x 80 when it does not say.
void terminal_size(int fd, int& rows, int& columns);

class TerminalMirror {
 public:
  // Mirrors `screen` on fd when fd is a terminal the run may take
  // (standard output by default; foreground_linux.h); headless otherwise,
  // and for fd -1.
  explicit TerminalMirror(const VirtualScreen& screen, int fd = 1);
  ~TerminalMirror();
  TerminalMirror(const TerminalMirror&) = delete;
  TerminalMirror& operator=(const TerminalMirror&) = delete;

  // True while the screen is drawn on a terminal.
  bool active() const { return active_ && !restored_; }
  // Draws what changed since the last refresh (nothing when the screen's
  // generation, the bell count and the terminal's size are as before), as
  // far as the terminal takes it now; first what it did not take before.
  void refresh();
  // The terminal's descriptor while it has bytes to take that it did not
  // take at once (poll it for POLLOUT, then refresh()); -1 otherwise.
  int write_descriptor() const { return active() && !unsent_.empty() ? fd_ : -1; }
  // Puts the terminal back (colours, cursor, autowrap, main screen), waiting
  // kGiveBackMs at most for it to take them; the destructor does it too.
  // Safe to call twice. True when the terminal took them (or there was none
  // to give back); false when it was gone or did not read.
  bool restore();
  // Takes the terminal over again after restore() and redraws everything at
  // the next refresh (for instance after the sysop's shell).
  void resume();

 private:
  void go_headless();
  // Sends the unsent bytes, then `more`, as far as the terminal takes them
  // now; true when none is left unsent.
  bool send(std::string_view more = {});

  const VirtualScreen& screen_;
  int fd_;
  bool active_ = false;
  bool restored_ = false;
  std::string unsent_;   // of one update at most
  bool behind_ = false;  // changes were not sent: the whole screen once caught up
  ScreenPainter painter_;
  int rows_ = 0;
  int columns_ = 0;
};

}  // namespace morvane::platform
