#include "morvane/platform/console/terminal_mirror.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <random>
#include <string>

#include "morvane/platform/cp437.h"
#include "morvane/tools/pseudo_terminal.h"
#include "tests/support/vterm_screen.h"

namespace {

using morvane::platform::Adapter;
using morvane::platform::Cell;
using morvane::platform::ScreenPainter;
using morvane::platform::TerminalMirror;
using morvane::platform::VirtualScreen;
using morvane::testing_support::VtermScreen;
using morvane::tools::PseudoTerminal;

// ANSI colour number of a PC colour (blue and red swap places).
int ansi(int pc_colour) {
  return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

// The first cell where the terminal shows something other than the virtual
// screen (character, colours, bright, blink), or the cursor if that differs;
// empty when they agree.
std::string difference(const VirtualScreen& screen, const VtermScreen& terminal, int rows = 25,
                       int columns = 80) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell cell = screen.cell(row, column);
      const std::string where = "cell " + std::to_string(row) + "," + std::to_string(column);
      if (terminal.cell_text(row, column) != morvane::platform::cp437_glyph(cell.ch))
        return where + ": shows '" + terminal.cell_text(row, column) + "' for byte " +
               std::to_string(cell.ch);
      if (terminal.fg(row, column) != ansi(cell.attr & 7)) return where + ": foreground";
      if (terminal.bg(row, column) != ansi((cell.attr >> 4) & 7)) return where + ": background";
      if (terminal.bold(row, column) != ((cell.attr & 0x08) != 0)) return where + ": bright";
      if (terminal.blink(row, column) != ((cell.attr & 0x80) != 0)) return where + ": blink";
    }
  }
  if (terminal.cursor_visible() != screen.cursor_visible()) return "cursor visibility";
  if (screen.cursor_visible() &&
      (terminal.cursor_row() != std::min(screen.cursor_row(), rows) ||
       terminal.cursor_col() != std::min(screen.cursor_column(), columns)))
    return "cursor at " + std::to_string(terminal.cursor_row()) + "," +
           std::to_string(terminal.cursor_col());
  return {};
}

void write_text(VirtualScreen& screen, int row, int column, const std::string& text,
                std::uint8_t attr) {
  for (unsigned char c : morvane::platform::byte_values(text))
    screen.put(row, column++, Cell{c, attr});
}

// A screen a sysop might see: a double-line box, coloured text, a blinking
// line, a status row in black on white, and the cursor inside the box.
void draw_sample(VirtualScreen& screen) {
  write_text(screen, 2, 5, "\xc9" + std::string(20, '\xcd') + "\xbb", 0x1E);  // yellow on blue
  write_text(screen, 3, 5, "\xba Morvane door     \xba", 0x1F);
  write_text(screen, 4, 5, "\xc8" + std::string(20, '\xcd') + "\xbc", 0x1E);
  write_text(screen, 6, 1, "This Door Is Currently Being Used, ", 0x0A);  // bright green
  write_text(screen, 6, 36, "PLEASE Try Later . . .", 0x8C);              // blinking bright red
  write_text(screen, 8, 1, "\xb0\xb1\xb2\xdb \x01 \x7f \x9b\x9c", 0x07);
  write_text(screen, 24, 1, std::string(80, ' '), 0x70);  // black on white
  write_text(screen, 24, 2, "Node 1  Time Left 55", 0x70);
  write_text(screen, 25, 80, "Z", 0x4F);  // bottom-right cell: must not scroll
  screen.set_cursor(3, 12);
}

TEST(TerminalMirror, ShowsCharactersColoursAndCursorOnTheTerminal) {
  PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  VirtualScreen screen;
  draw_sample(screen);
  VtermScreen terminal;
  std::optional<TerminalMirror> mirror;
  terminal.feed(pty.capture([&] {
    mirror.emplace(screen, pty.terminal());
    EXPECT_TRUE(mirror->active());
    mirror->refresh();
  }));
  EXPECT_TRUE(terminal.alternate_screen());
  EXPECT_EQ(difference(screen, terminal), "");
  EXPECT_EQ(
      terminal.row_text(2), "    \xe2\x95\x94" + [] {
        std::string line;
        for (int i = 0; i < 20; ++i) line += "\xe2\x95\x90";
        return line;
      }() + "\xe2\x95\x97");
  EXPECT_EQ(terminal.row_text(6), "This Door Is Currently Being Used, PLEASE Try Later . . .");
  EXPECT_TRUE(terminal.blink(6, 36));
  EXPECT_EQ(terminal.fg(6, 36), 1);  // PC red 4 is ANSI red 1
  EXPECT_TRUE(terminal.bold(6, 36));
  EXPECT_EQ(terminal.fg(2, 5), 3);  // PC yellow 6 (brown + bright) is ANSI 3
  EXPECT_EQ(terminal.bg(2, 5), 4);  // PC blue 1 is ANSI blue 4
  EXPECT_EQ(terminal.cursor_row(), 3);
  EXPECT_EQ(terminal.cursor_col(), 12);
  terminal.feed(pty.capture([&] { mirror.reset(); }));  // what the destructor sends
  EXPECT_FALSE(terminal.alternate_screen());
}

TEST(TerminalMirror, SecondRefreshSendsOnlyTheChangedCell) {
  PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  VirtualScreen screen;
  draw_sample(screen);
  VtermScreen terminal;
  TerminalMirror mirror(screen, pty.terminal());
  terminal.feed(pty.capture([&] { mirror.refresh(); }));

  // Nothing changed: nothing is sent.
  EXPECT_EQ(pty.capture([&] { mirror.refresh(); }), "");

  screen.put(10, 40, Cell{'X', 0x0E});
  const std::string update = pty.capture([&] { mirror.refresh(); });
  terminal.feed(update);
  EXPECT_EQ(difference(screen, terminal), "");
  EXPECT_LE(update.size(), 40u) << update;
  EXPECT_NE(update.find('X'), std::string::npos);

  // A change in the attribute the terminal already writes in needs no colour.
  screen.put(10, 41, Cell{'Y', 0x0E});
  const std::string next = pty.capture([&] { mirror.refresh(); });
  terminal.feed(next);
  EXPECT_EQ(difference(screen, terminal), "");
  EXPECT_EQ(next.find('m'), std::string::npos) << next;
}

TEST(TerminalMirror, CursorHiddenAndShownAgain) {
  PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  VirtualScreen screen;
  VtermScreen terminal;
  TerminalMirror mirror(screen, pty.terminal());
  screen.set_cursor_visible(false);
  terminal.feed(pty.capture([&] { mirror.refresh(); }));
  EXPECT_FALSE(terminal.cursor_visible());
  screen.set_cursor(20, 70);
  screen.set_cursor_visible(true);
  terminal.feed(pty.capture([&] { mirror.refresh(); }));
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.cursor_row(), 20);
  EXPECT_EQ(terminal.cursor_col(), 70);
}

TEST(TerminalMirror, BellsSoundOnTheTerminal) {
  PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  VirtualScreen screen;
  screen.ring_bell();  // before the mirror: not its to sound
  VtermScreen terminal;
  TerminalMirror mirror(screen, pty.terminal());
  terminal.feed(pty.capture([&] { mirror.refresh(); }));
  EXPECT_EQ(terminal.bells(), 0);
  screen.ring_bell();
  screen.ring_bell();
  terminal.feed(pty.capture([&] { mirror.refresh(); }));
  EXPECT_EQ(terminal.bells(), 2);
}

TEST(TerminalMirror, RestoreGivesTheTerminalBack) {
  PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  VirtualScreen screen;
  draw_sample(screen);
  screen.set_cursor_visible(false);
  VtermScreen terminal;
  terminal.feed("shell prompt $ ");
  TerminalMirror mirror(screen, pty.terminal());
  terminal.feed(pty.capture([&] { mirror.refresh(); }));
  ASSERT_TRUE(terminal.alternate_screen());
  const std::string bytes = pty.capture([&] { mirror.restore(); });
  EXPECT_NE(bytes.find("\x1b[0m"), std::string::npos);
  terminal.feed(bytes);
  EXPECT_FALSE(terminal.alternate_screen());
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.row_text(1), "shell prompt $");  // the sysop's own screen is back
  EXPECT_FALSE(mirror.active());
  // Restoring twice, and refreshing after, send nothing.
  EXPECT_EQ(pty.capture([&] {
    mirror.restore();
    mirror.refresh();
  }),
            "");
}

TEST(TerminalMirror, ResumeTakesTheTerminalAgainAndRedrawsAll) {
  PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  VirtualScreen screen;
  draw_sample(screen);
  TerminalMirror mirror(screen, pty.terminal());
  pty.capture([&] {
    mirror.refresh();
    mirror.restore();
  });
  VtermScreen terminal;
  terminal.feed(pty.capture([&] {
    mirror.resume();
    mirror.refresh();
  }));
  EXPECT_TRUE(terminal.alternate_screen());
  EXPECT_EQ(difference(screen, terminal), "");
}

// Refreshes until the terminal has taken everything, sleeping in poll()
// until it takes bytes again.
void refresh_until_taken(TerminalMirror& mirror) {
  mirror.refresh();
  for (int tries = 0; tries < 1000 && mirror.write_descriptor() >= 0; ++tries) {
    pollfd ready{mirror.write_descriptor(), POLLOUT, 0};
    poll(&ready, 1, 1000);
    mirror.refresh();
  }
}

// A terminal whose output is stopped (as a frozen remote session stops it)
// takes nothing: each refresh returns at once, keeps what was not taken and
// leaves the descriptor's own mode as it was. Once the terminal takes bytes
// again it gets the rest, then the whole screen as it is by then.
TEST(TerminalMirror, AStoppedTerminalNeverHoldsARefreshUpAndIsWholeAfter) {
  PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  VirtualScreen screen;
  draw_sample(screen);
  TerminalMirror mirror(screen, pty.terminal());
  VtermScreen terminal;
  terminal.feed(pty.capture([&] { mirror.refresh(); }));
  ASSERT_EQ(difference(screen, terminal), "");
  EXPECT_EQ(mirror.write_descriptor(), -1) << "all taken";

  ASSERT_EQ(tcflow(pty.terminal(), TCOOFF), 0);
  for (int picture = 0; picture < 20; ++picture) {
    for (int row = 1; row <= 25; ++row)
      write_text(screen, row, 1, std::string(80, static_cast<char>('a' + (row + picture) % 26)),
                 static_cast<std::uint8_t>(1 + (row + picture) % 15));
    screen.set_cursor(1 + picture, 1 + picture);
    mirror.refresh();
  }
  EXPECT_EQ(mirror.write_descriptor(), pty.terminal()) << "something waits to be taken";
  EXPECT_EQ(fcntl(pty.terminal(), F_GETFL) & O_NONBLOCK, 0) << "the descriptor's mode is back";

  ASSERT_EQ(tcflow(pty.terminal(), TCOON), 0);
  terminal.feed(pty.capture([&] { refresh_until_taken(mirror); }));
  EXPECT_EQ(mirror.write_descriptor(), -1);
  EXPECT_EQ(difference(screen, terminal), "");
}

TEST(TerminalMirror, SmallerTerminalShowsTheTopLeftAndResizeRedraws) {
  PseudoTerminal pty(20, 40);
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  VirtualScreen screen;
  for (int row = 1; row <= 25; ++row)
    write_text(screen, row, 1, std::string(80, static_cast<char>('A' + row - 1)), 0x07);
  screen.set_cursor(25, 80);
  VtermScreen small(20, 40);
  TerminalMirror mirror(screen, pty.terminal());
  small.feed(pty.capture([&] { mirror.refresh(); }));
  EXPECT_EQ(difference(screen, small, 20, 40), "");
  EXPECT_EQ(small.row_text(1), std::string(40, 'A'));  // nothing wrapped or scrolled
  EXPECT_EQ(small.row_text(20), std::string(40, 'T'));

  pty.resize(25, 80);
  VtermScreen full;
  full.feed(pty.capture([&] { mirror.refresh(); }));  // redrawn whole without a screen change
  EXPECT_EQ(difference(screen, full), "");
}

TEST(TerminalMirror, HeadlessWithoutATerminal) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  VirtualScreen screen;
  draw_sample(screen);
  {
    TerminalMirror mirror(screen, pipe_fds[1]);
    EXPECT_FALSE(mirror.active());
    mirror.refresh();
    screen.ring_bell();
    mirror.refresh();
  }
  TerminalMirror none(screen, -1);
  EXPECT_FALSE(none.active());
  none.refresh();
  close(pipe_fds[1]);
  char byte;
  EXPECT_EQ(read(pipe_fds[0], &byte, 1), 0);  // nothing was ever written
  close(pipe_fds[0]);
}

TEST(TerminalMirror, GoesHeadlessWhenTheTerminalHangsUp) {
  PseudoTerminal pty;
  if (!pty.ok()) GTEST_SKIP() << "no pseudo-terminal";
  VirtualScreen screen;
  TerminalMirror mirror(screen, pty.terminal());
  pty.capture([&] { mirror.refresh(); });
  pty.hang_up();
  screen.put(1, 1, Cell{'X', 0x07});
  mirror.refresh();
  EXPECT_FALSE(mirror.active());
  screen.put(1, 2, Cell{'Y', 0x07});
  mirror.refresh();  // and stays quiet
}

TEST(ScreenPainter, AttributesBecomeAnsiColours) {
  struct Case {
    std::uint8_t attr;
    Adapter adapter;
    const char* sequence;
  };
  const Case cases[] = {
      {0x07, Adapter::Colour, "\x1b[0;37;40m"},      // white on black
      {0x0F, Adapter::Colour, "\x1b[0;1;37;40m"},    // bright white
      {0x01, Adapter::Colour, "\x1b[0;34;40m"},      // PC blue is ANSI blue 4
      {0x04, Adapter::Colour, "\x1b[0;31;40m"},      // PC red is ANSI red 1
      {0x03, Adapter::Colour, "\x1b[0;36;40m"},      // cyan stays 6
      {0x06, Adapter::Colour, "\x1b[0;33;40m"},      // brown/yellow stays 3
      {0x5A, Adapter::Colour, "\x1b[0;1;32;45m"},    // bright green on magenta
      {0x9C, Adapter::Colour, "\x1b[0;1;5;31;44m"},  // blinking bright red on blue
      {0x70, Adapter::Colour, "\x1b[0;30;47m"},
      {0x07, Adapter::Monochrome, "\x1b[0;37;40m"},
      {0x70, Adapter::Monochrome, "\x1b[0;30;47m"},    // reverse
      {0x01, Adapter::Monochrome, "\x1b[0;4;37;40m"},  // underline
      {0x09, Adapter::Monochrome, "\x1b[0;1;4;37;40m"},
      {0x00, Adapter::Monochrome, "\x1b[0;30;40m"},  // invisible
      {0x8F, Adapter::Monochrome, "\x1b[0;1;5;37;40m"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScreenPainter::attribute_sequence(c.attr, c.adapter), c.sequence)
        << "attribute " << int(c.attr);
}

TEST(ScreenPainter, RandomChangesAlwaysEndInTheSamePicture) {
  std::mt19937 random(12345);
  VirtualScreen screen;
  ScreenPainter painter(screen);
  VtermScreen terminal;
  terminal.feed(ScreenPainter::enter_sequence());
  for (int round = 0; round < 200; ++round) {
    const int changes = round % 7 == 0 ? 300 : 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < changes; ++i) {
      const int row = 1 + static_cast<int>(random() % 25);
      const int column = 1 + static_cast<int>(random() % 80);
      // Few attributes and characters, so that runs and gaps of equal cells occur.
      const auto ch = static_cast<std::uint8_t>("ab \xc9\xcd\xb0"[random() % 6]);
      const std::uint8_t attr =
          static_cast<std::uint8_t>(std::array{0x07, 0x1E, 0x8C, 0x70}[random() % 4]);
      screen.put(row, column, Cell{ch, attr});
    }
    if (round % 5 == 0) screen.scroll_up(1, 1, 23, 80, 0x07, 1);
    screen.set_cursor(1 + static_cast<int>(random() % 25), 1 + static_cast<int>(random() % 80));
    screen.set_cursor_visible(random() % 4 != 0);
    terminal.feed(painter.paint(25, 80));
    ASSERT_EQ(difference(screen, terminal), "") << "round " << round;
  }
}

}  // namespace
