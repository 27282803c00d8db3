// Line output: what the caller's line receives and what the local screen shows.
#include "morvane/toolkit/output.h"

#include <gtest/gtest.h>

#include "morvane/testing/fake_machine.h"
#include "tests/support/session_fixture.h"

namespace {

using morvane::testing::FakeMachine;
using morvane::testing_support::CallerSetup;
using morvane::toolkit::Session;
namespace colour = morvane::toolkit::colour;

// The escape character is kept as a std::string so that + joins it to the literals that follow.
const std::string kEsc = "\x1b";

// GoogleTest builds this fixture anew for each test, so the screen, the sent bytes and the last
// colour start fresh. The session is made from machine.pc, so machine must stay declared first:
// members are constructed in declaration order.
struct OutputTest : ::testing::Test {
  morvane::testing::FakeMachine machine;
  Session s{machine.pc};
  void SetUp() override { morvane::testing_support::fill_session(s, machine); }
  // Colour, tab, bell and the like must be set on the session before the call, and they hold for
  // this one line. The text is set each time because OUT_PUT leaves OUTTEXT_S empty.
  void line(const std::string& text) {
    s.OUTTEXT_S = text;
    morvane::toolkit::OUT_PUT(s);
  }
};

TEST_F(OutputTest, FirstLineCarriesTheDefaultColourAndTheNextNone) {
  line("one");
  line("two");
  // The sequence says reset, bold, foreground 3, background 0. The second line wants the same
  // look, so it goes out as bare text.
  EXPECT_EQ(machine.line.sent(), kEsc + "[0;1;33;40mone\r\ntwo\r\n");
  EXPECT_EQ(machine.screen.row_text(1).substr(0, 3), "one");
  // ANSI colour 3 is PC colour 6, as the two schemes swap the red and blue bits; bold adds 8,
  // giving 0Eh.
  EXPECT_EQ(machine.screen.cell(1, 1).attr, 0x0E);  // bright yellow on black
  EXPECT_EQ(machine.screen.row_text(2).substr(0, 3), "two");
  EXPECT_EQ(machine.screen.cursor_row(), 3);
}

TEST_F(OutputTest, EmptyLineIsALineEndOnBothSides) {
  // With the default look counted as already sent, no colour sequence comes before the line end.
  morvane::testing_support::default_look_sent(s);
  line("");
  EXPECT_EQ(machine.line.sent(), "\r\n");
  EXPECT_EQ(machine.screen.cursor_row(), 2);
}

TEST_F(OutputTest, LineAttributesAreOneShot) {
  // Every attribute is moved off its resting value here, so that a reset left out of OUT_PUT would
  // show below.
  s.FORECOLOR = colour::kCyan, s.BACKCOLOR = colour::kRed, s.BOLD = 0, s.BLINK = 1, s.BELL = 1,
  s.TABCOL = 5;
  line("x");
  // The resting look is bold 3 on 0, no blink, no bell, tab column 1. A caller who wants another
  // look for several lines has to set it before each.
  EXPECT_EQ(s.FORECOLOR, 3);
  EXPECT_EQ(s.BACKCOLOR, 0);
  EXPECT_EQ(s.BOLD, 1);
  EXPECT_EQ(s.BLINK, 0);
  EXPECT_EQ(s.BELL, 0);
  EXPECT_EQ(s.TABCOL, 1);
  EXPECT_TRUE(s.OUTTEXT_S.empty());
  EXPECT_TRUE(s.COLORSEQ_S.empty());
  EXPECT_TRUE(s.LOCALSEQ_S.empty());
  EXPECT_EQ(s.RETRIES, 0);
}

TEST_F(OutputTest, TabAfterALineEndWritesBlanksInThePreviousColour) {
  line("first");
  // Only the bytes are dropped; the colour sent with "first" is still the one in force on the
  // line.
  machine.line.clear_sent();
  s.TABCOL = 10;
  s.FORECOLOR = colour::kGreen;
  line("x");
  // TABCOL is the column where the text starts, so 10 means nine blanks. They go out before the
  // new colour sequence and so take the old colour.
  EXPECT_EQ(machine.line.sent(), std::string(9, ' ') + kEsc + "[0;1;32;40mx\r\n");
  EXPECT_EQ(machine.screen.row_text(2).substr(0, 10), std::string(9, ' ') + "x");
  EXPECT_EQ(machine.screen.cell(2, 1).attr, 0x0E);   // the blanks: the previous colour
  EXPECT_EQ(machine.screen.cell(2, 10).attr, 0x0A);  // the text: bright green
}

TEST_F(OutputTest, TabColumnsZeroAndOneWriteNoBlanks) {
  // Both values mean no tab: column 1 is where the line starts anyway, and 0 must not turn into a
  // count of -1.
  for (int tab : {0, 1}) {
    machine.line.clear_sent();
    morvane::testing_support::default_look_sent(s);
    s.TABCOL = tab;
    line("x");
    EXPECT_EQ(machine.line.sent(), "x\r\n") << tab;
  }
}

TEST_F(OutputTest, CentringTable) {
  // Blanks around the text are stripped first, then half of what is left of 80 columns goes in
  // front, rounded down: (80 - 3) / 2 and (80 - 4) / 2 both give 38. Text that is too long is cut
  // to 79 characters, and empty text stays empty.
  struct Case {
    std::string text;
    std::string centred;
  } cases[] = {
      {"ABC", std::string(38, ' ') + "ABC"},
      {"  ABC  ", std::string(38, ' ') + "ABC"},
      {"ABCD", std::string(38, ' ') + "ABCD"},
      {std::string(85, 'x'), std::string(79, 'x')},
      {"", ""},
  };
  for (const auto& c : cases) {
    // CENTER_LINE rewrites its argument in place, so it gets a copy of the constant case.
    std::string text = c.text;
    // A tab column is set to show that centring clears it; otherwise the line would be moved a
    // second time when written. It is cleared for the empty text too.
    s.TABCOL = 7;
    s.CENTER = 1;
    morvane::toolkit::CENTER_LINE(s, text);
    EXPECT_EQ(text, c.centred) << c.text;
    EXPECT_EQ(s.TABCOL, 0);
    EXPECT_EQ(s.CENTER, 0);
  }
}

TEST_F(OutputTest, CentredLineWinsOverTheTabColumn) {
  morvane::testing_support::default_look_sent(s);
  s.CENTER = 1;
  // A tab to column 20 would add 19 blanks; exactly 38 shows that the tab is dropped, not added to
  // the centring.
  s.TABCOL = 20;
  line("ABC");
  EXPECT_EQ(machine.line.sent(), std::string(38, ' ') + "ABC\r\n");
}

TEST_F(OutputTest, BellGoesToTheCallerOnceAndTheConsoleStaysSilent) {
  s.BELL = 1;
  line("ring");
  // The bell byte stands after the colour sequence and directly before the text.
  EXPECT_EQ(machine.line.sent(), kEsc + "[0;1;33;40m\aring\r\n");
  EXPECT_EQ(machine.screen.bells(), 0);

  machine.line.clear_sent();
  s.COLORSEQ_S = "\a";  // a bell already in the sequence is not doubled
  s.BELL = 1;
  line("again");
  EXPECT_EQ(machine.line.sent(), "\aagain\r\n");
}

TEST_F(OutputTest, MultiColourLineSendsEachColourOnlyWhenItChanges) {
  // Three pieces build one row. "a" brings the cyan sequence, "b" asks for cyan again and brings
  // none, and "c" changes both colour and blink and brings a full one. OUT_NOCR adds no line end,
  // so the only one comes from the closing OUT_PUT.
  s.FORECOLOR = colour::kCyan;
  s.OUTTEXT_S = "a";
  morvane::toolkit::OUT_NOCR(s);
  s.FORECOLOR = colour::kCyan;
  s.OUTTEXT_S = "b";
  morvane::toolkit::OUT_NOCR(s);
  s.FORECOLOR = colour::kYellow;
  s.BLINK = 1;
  s.OUTTEXT_S = "c";
  morvane::toolkit::OUT_PUT(s);
  EXPECT_EQ(machine.line.sent(), kEsc + "[0;1;36;40ma" + "b" + kEsc + "[0;1;5;33;40mc\r\n");
  EXPECT_EQ(machine.screen.row_text(1).substr(0, 3), "abc");
  // Blink is the top bit of the attribute: 80h + 0Eh = 8Eh.
  EXPECT_EQ(machine.screen.cell(1, 3).attr, 0x8E);  // blinking bright yellow
}

TEST_F(OutputTest, OrdinaryKeyIsDroppedAndExtendedKeyIsQueued) {
  // Writing a line also polls the keyboard. The plain key is taken out of the queue and shown in
  // KEY_S, but not kept in KEYBUF_S for a later prompt.
  machine.keyboard.type("a");
  line("x");
  EXPECT_EQ(s.KEY_S, "a");
  EXPECT_TRUE(s.KEYBUF_S.empty());
  EXPECT_FALSE(machine.keyboard.key_waiting());

  machine.keyboard.press_extended(morvane::platform::scan::kLeft);
  line("y");
  // The left arrow has scan code 4Bh, which is the letter K; the extended key is kept under that
  // letter.
  EXPECT_EQ(s.KEYBUF_S, "K");
}

TEST_F(OutputTest, LocalCallerGetsNothingOnTheLineAndTheBellOnTheConsole) {
  // The fixture's session is already filled for a caller on the line, so the local caller gets a
  // machine and session of its own, again with the machine first.
  morvane::testing::FakeMachine local;
  Session l{local.pc};
  morvane::testing_support::fill_session(l, local, CallerSetup{.local = true});
  l.BELL = 1;
  l.OUTTEXT_S = "local";
  morvane::toolkit::OUT_PUT(l);
  EXPECT_TRUE(local.line.sent().empty());
  EXPECT_EQ(local.screen.row_text(1).substr(0, 5), "local");
  EXPECT_EQ(local.screen.bells(), 1);
}

TEST_F(OutputTest, DisplayOffWritesNothingLocallyButStillResets) {
  // Only the local drawing hangs on SCREENON. The caller still gets the text, the attributes still
  // return to rest and the keyboard is still polled.
  s.SCREENON = 0;
  s.FORECOLOR = colour::kMagenta;
  s.TABCOL = 9;
  machine.keyboard.type("z");
  line("hidden");
  EXPECT_EQ(machine.screen.row_text(1), std::string(80, ' '));
  EXPECT_NE(machine.line.sent().find("hidden"), std::string::npos);
  EXPECT_EQ(s.FORECOLOR, 3);
  EXPECT_EQ(s.TABCOL, 1);
  EXPECT_EQ(s.KEY_S, "z");  // the key poll still ran
}

TEST_F(OutputTest, WindowScrollsAboveTheStatusRows) {
  machine.screen.put(24, 1, {'S', 0x70});
  machine.screen.put(25, 1, {'T', 0x70});
  for (int i = 1; i <= 23; ++i) line("line " + std::to_string(i));
  EXPECT_EQ(machine.screen.cursor_row(), 23);
  EXPECT_EQ(machine.screen.row_text(1).substr(0, 6), "line 2");
  EXPECT_EQ(machine.screen.row_text(22).substr(0, 7), "line 23");
  EXPECT_EQ(machine.screen.row_text(23), std::string(80, ' '));
  EXPECT_EQ(machine.screen.cell(24, 1), (morvane::platform::Cell{'S', 0x70}));
  EXPECT_EQ(machine.screen.cell(25, 1), (morvane::platform::Cell{'T', 0x70}));
  // The session's own cursor position has to agree with the screen after a scroll.
  EXPECT_EQ(s.CURROW, 23);
  EXPECT_EQ(s.CURCOL, 1);
}

// The tab, the music, the colour and position sequences, the text and the
// line end leave in one write, so a line costs the caller's line one system
// call and arrives whole.
TEST_F(OutputTest, EachLineOrPieceIsOneWriteOfAllItsBytes) {
  struct Case {
    const char* what;
    void (*set)(Session&);
    bool whole_line;
    std::string sent;
  };
  const Case cases[] = {
      {"a line in the look already sent", [](Session&) {}, true, "text\r\n"},
      {"colour, bell and tab",
       [](Session& t) { t.FORECOLOR = colour::kCyan, t.BELL = 1, t.TABCOL = 5; }, true,
       "    " + kEsc + "[0;1;36;40m\atext\r\n"},
      {"a position", [](Session& t) { t.ROWPOS = 5, t.COLPOS = 10; }, true,
       kEsc + "[5;10Htext\r\n"},
      {"a piece with music", [](Session& t) { t.MUSIC_S = kEsc + "[MFC"; }, false,
       kEsc + "[MFCtext"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The colour case leaves cyan as the last colour sent. This empty line brings the default
    // back, so a case without a colour of its own can expect no sequence.
    line("");  // a line end, in the default look
    machine.line.clear_sent();
    // The count is taken before the call and compared with it afterwards, so the writes made by
    // the empty line do not matter.
    const std::size_t writes = machine.line.writes().size();
    c.set(s);
    s.OUTTEXT_S = "text";
    if (c.whole_line)
      morvane::toolkit::OUT_PUT(s);
    else
      morvane::toolkit::OUT_NOCR(s);
    EXPECT_EQ(machine.line.sent(), c.sent);
    EXPECT_EQ(machine.line.writes().size(), writes + 1);
  }
}

TEST_F(OutputTest, PortWriteFailingTwiceIsRetriedAndSentOnce) {
  morvane::testing_support::default_look_sent(s);
  // The first two attempts fail and the third goes through. The text must arrive once, not once
  // per attempt, and the retry count must be back at 0 for the next line.
  machine.line.fail_writes(2, 57);
  line("once");
  EXPECT_EQ(machine.line.sent(), "once\r\n");
  EXPECT_EQ(s.RETRIES, 0);
  EXPECT_EQ(machine.wait.waits(), 2);  // two pauses of three tenths: one clock second each
}

}  // namespace
