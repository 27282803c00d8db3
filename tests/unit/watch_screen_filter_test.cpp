// What morvane-watch lets through to its terminal of a node's bytes: all
// of what a painter draws, nothing of what a node that is no node's might
// send (titles, the clipboard, reports that type into the terminal), and
// in the sysop's shell the sequences its programs draw with, but no string
// sequence. Fed whole and cut at every byte alike.
#include "morvane/platform/watch/watch_screen_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/platform/console/terminal_mirror.h"
#include "morvane/platform/console/video.h"

namespace {

using morvane::platform::Cell;
using morvane::platform::ScreenPainter;
using morvane::platform::VirtualScreen;
using morvane::platform::watch::ScreenFilter;
using morvane::platform::watch::shown_harmlessly;

std::string filtered(std::string_view bytes, ScreenFilter::Mode mode) {
  ScreenFilter filter;
  filter.set_mode(mode);
  return filter.pass(bytes);
}

// The same bytes fed in two pieces, cut at every place.
void expect_same_at_every_cut(std::string_view bytes, ScreenFilter::Mode mode,
                              const std::string& expected) {
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    ScreenFilter filter;
    filter.set_mode(mode);
    std::string out = filter.pass(bytes.substr(0, cut));
    out += filter.pass(bytes.substr(cut));
    ASSERT_EQ(out, expected) << "cut after byte " << cut;
  }
}

TEST(WatchScreenFilter, EverythingAPainterDrawsPasses) {
  for (const auto adapter :
       {morvane::platform::Adapter::Colour, morvane::platform::Adapter::Monochrome}) {
    VirtualScreen screen(adapter);
    ScreenPainter painter(screen);
    std::string drawn = ScreenPainter::enter_sequence() + painter.paint(25, 80);
    // Every character in every look, the cursor's shapes, hidden and shown,
    // bells, and smaller terminals.
    for (int n = 0; n < 256 * 7; ++n)
      screen.put(1 + n / 80 % 25, 1 + n % 80,
                 Cell{static_cast<std::uint8_t>(n % 256), static_cast<std::uint8_t>(n * 7)});
    screen.set_cursor(12, 40);
    screen.set_cursor_shape(0, 13);
    screen.ring_bell();
    drawn += painter.paint(25, 80);
    screen.set_cursor_visible(false);
    screen.put(25, 80, Cell{0xDB, 0x8F});
    drawn += painter.paint(25, 80);
    painter.invalidate();
    screen.set_cursor_visible(true);
    screen.set_cursor_shape(6, 7);
    drawn += painter.paint(24, 60);
    drawn += ScreenPainter::leave_sequence().substr(1);  // all but CAN, which a node never sends
    ASSERT_NE(drawn.find("\xe2\x96\x88"), std::string::npos) << "the screen's cells are drawn";
    EXPECT_EQ(filtered(drawn, ScreenFilter::Mode::kScreen), drawn);
    EXPECT_EQ(filtered(drawn, ScreenFilter::Mode::kShell), drawn);
  }
}

struct Case {
  const char* title;
  std::string bytes;
  std::string on_the_screen;  // what passes of the node's screen
  std::string in_the_shell;   // what passes while the shell runs
};

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"a window title", "a\x1b]2;node 1 (yours)\x07z", "az", "az"},
      {"a clipboard write", "a\x1b]52;c;c2VjcmV0\x1b\\z", "az", "az"},
      {"a string cut by CAN", "a\x1b]0;x\x18z", "az", "az"},
      {"a device control string", "a\x1bP+q544e\x1b\\z", "az", "az"},
      {"an application program command", "a\x1b_Gf=100;AAAA\x1b\\z", "az", "az"},
      {"a privacy message", "a\x1b^secret\x1b\\z", "az", "az"},
      {"a string ended by a new sequence", "a\x1b]2;x\x1b[1;1Hz", "a\x1b[1;1Hz", "a\x1b[1;1Hz"},
      {"a cursor report", "a\x1b[6nz", "az", "a\x1b[6nz"},
      {"a window operation", "a\x1b[21tz\x1b[8;100;100t", "az", "az"},
      {"mouse reporting", "\x1b[?1000h", "", "\x1b[?1000h"},
      {"a scroll region and an erase", "\x1b[1;20r\x1b[K", "", "\x1b[1;20r\x1b[K"},
      {"a reset",
       "a\x1b"
       "cz",
       "az",
       "a\x1b"
       "cz"},
      {"a character set", "\x1b(0q\x1b(B", "q", "\x1b(0q\x1b(B"},
      {"keypad and cursor saving",
       "\x1b=\x1b"
       "7\x1b"
       "8\x1b>",
       "",
       "\x1b=\x1b"
       "7\x1b"
       "8\x1b>"},
      {"an 8-bit CSI",
       "a\x9b"
       "6nz",
       "a6nz", "a6nz"},
      {"a UTF-8 C1 control",
       "a\xc2\x9b"
       "6nz\xc2\x9d",
       "a6nz", "a6nz"},
      {"the answerback request and NUL", std::string("a\x05\x00z", 4), "az", "az"},
      {"backspace, tab, form feed", "a\b\t\fz", "az", "a\b\t\fz"},
      {"CR, LF and BEL", "a\r\n\x07z", "a\r\n\x07z", "a\r\n\x07z"},
      {"UTF-8 text", "\xe2\x96\x88\xc3\xa9\xf0\x9f\x99\x82", "\xe2\x96\x88\xc3\xa9\xf0\x9f\x99\x82",
       "\xe2\x96\x88\xc3\xa9\xf0\x9f\x99\x82"},
      {"broken and overlong UTF-8", "a\xc3z\xe0\x80\xafy\xed\xa0\x80x\xf4\x90\x80\x80w\xff",
       "azyxw", "azyxw"},
      {"a control byte inside a sequence", "\x1b[1\r;2H", "\r\x1b[1;2H", "\r\x1b[1;2H"},
      {"a sequence cancelled", "a\x1b[1;2\x18z\x1b\x1az", "azz", "azz"},
      {"a sequence longer than 64 bytes", "a\x1b[" + std::string(80, '1') + "mz", "az", "az"},
      {"a painter's sequences with other parameters", "\x1b[3J\x1b[?2004h\x1b[5 q\x1b[1;2;3H",
       "\x1b[5 q", "\x1b[3J\x1b[?2004h\x1b[5 q\x1b[1;2;3H"},
  };
  return table;
}

TEST(WatchScreenFilter, WhatAPainterNeverDrawsIsDroppedWhole) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.title);
    expect_same_at_every_cut(c.bytes, ScreenFilter::Mode::kScreen, c.on_the_screen);
    expect_same_at_every_cut(c.bytes, ScreenFilter::Mode::kShell, c.in_the_shell);
  }
}

TEST(WatchScreenFilter, AModeChangeDropsASequenceHeld) {
  ScreenFilter filter;
  filter.set_mode(ScreenFilter::Mode::kShell);
  EXPECT_EQ(filter.pass("a\x1b]2;"), "a");
  filter.set_mode(ScreenFilter::Mode::kScreen);
  EXPECT_EQ(filter.pass("title\x07z"), "title\x07z") << "the title's string ended with the mode";
}

TEST(WatchScreenFilter, ALineFromANodeShowsNoControlByte) {
  EXPECT_EQ(shown_harmlessly("John Smith"), "John Smith");
  EXPECT_EQ(shown_harmlessly("\x1b]2;x\x07\x7f\x82"),
            "\xe2\x86\x90]2;x\xe2\x80\xa2\xe2\x8c\x82\xc3\xa9");
}

}  // namespace
