// SHOW_FILE and its two prompts.
//
// A page holds 21 lines of the file, then an empty line and the centred
// prompt, which fits the 23 rows of the window above the status rows. The
// status rows' colour is sampled at row 25, column 79 while it still reads
// black on white; once a file has drawn over it, the rows are drawn again
// before the next prompt and the next line is asked for at row 23. A line
// holding the ANSI clear-screen sequence ESC [2J (as the files of DOS-era
// terminals have it, with or without a cursor home after it) clears the
// screen through CLEAR_SCREEN, which homes the cursor too.
//
// Each step runs under its own label (the choice of the file, every line
// written, the page step, the close; the prompts under theirs): a failure
// that no routine it calls takes as its own is reported with the step's.
#include "morvane/toolkit/text_display.h"

#include <string_view>

#include "morvane/prim/screen.h"
#include "morvane/prim/system.h"
#include "morvane/toolkit/carrier.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/input.h"
#include "morvane/toolkit/labels.h"
#include "morvane/toolkit/layout.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/prompt.h"
#include "morvane/toolkit/session_state.h"
#include "morvane/toolkit/status.h"

namespace morvane::toolkit {

namespace {

constexpr int kStatusColour = 112;  // black on white
constexpr int kPageLines = 21;
constexpr char kFormFeed = 12;
constexpr std::string_view kClearSequence = "\x1b[2J";

struct Display {
  int lines = 0;           // written since the start or the last prompt
  Bytes held;              // the text after a form feed, for the next page
  bool page_ends = false;  // a form feed was met: the prompt comes next
  bool done = false;
  int status_colour = kStatusColour;
};

void status_check(Session& s, Display& d) {
  if (s.SCREENON != 1 || d.status_colour == kStatusColour) return;
  auto& screen = s.pc.screen;
  run_step(s, label::kShowStatusCheck, [&] {
    int row = 0, column = 0, page = 0;
    prim::CURSOR_POS(screen, row, column, page);
    STATUS_DRAW(s);
    prim::place_cursor(screen, row, column, s.CURSORON, s.CURSTART, s.CURSTOP);
    prim::CURSOR_POS(screen, s.CURROW, s.CURCOL, s.CURPAGE);
  });
  s.ROWPOS = layout::kWindowBottom;
  s.COLPOS = 1;
}

// The next line of the file into OUTTEXT_S; at the end, done with an empty
// line and the status check.
void next_line(Session& s, Display& d) {
  bool at_end = false;
  run_step(s, label::kShowNextLine, [&] { at_end = s.state().channel1->at_end(); });
  if (at_end) {
    d.done = true;
    s.TIMEHOLD = 0;
    OUT_PUT(s);
    status_check(s, d);
    return;
  }
  run_step(s, label::kShowNextLine, [&] { s.OUTTEXT_S = s.state().channel1->read_line(); });
}

void page_step(Session& s, Display& d) {
  run_step(s, label::kShowPageStep, [&] {
    OUT_PUT(s);
    d.lines = 0;
    d.page_ends = false;
    s.TIMEHOLD = 0;
    status_check(s, d);
    s.CENTER = 1;
    PRESS_ENTER(s);
    if (s.ANSWER_S == "E") {
      d.done = true;
      return;
    }
    s.TIMEHOLD = 1;
    CLEAR_SCREEN(s);
    d.status_colour = kStatusColour;
    if (!d.held.empty()) {
      s.OUTTEXT_S = d.held;  // the first line of the new page
      d.held.clear();
      return;
    }
    next_line(s, d);
  });
}

// One line of the file written, and the page step or the next line.
void show_line(Session& s, Display& d) {
  const std::size_t clear = s.OUTTEXT_S.find(kClearSequence);
  if (clear != Bytes::npos) {
    d.lines = 0;
    s.OUTTEXT_S.erase(0, clear + kClearSequence.size());  // the text before it goes too
    CLEAR_SCREEN(s);  // with the display on, its OUT_NOCR writes the rest
  }
  const std::size_t form_feed = s.OUTTEXT_S.find(kFormFeed);
  if (form_feed != Bytes::npos) {
    d.held = s.OUTTEXT_S.substr(form_feed + 1);
    s.OUTTEXT_S.erase(form_feed);
    d.page_ends = true;
  }
  OUT_PUT(s);
  ++d.lines;
  if (s.SCREENON == 1 && d.status_colour == kStatusColour)
    d.status_colour = prim::SCREEN_ATTR(s.pc.screen, layout::kPageRow, layout::kStatusWidth);
  if (d.page_ends || d.lines >= kPageLines)
    page_step(s, d);
  else
    next_line(s, d);
}

bool exists(Session& s, const Bytes& name) {
  return prim::FILE_EXISTS(s.pc.files, name) == 0;
}

bool open_for_display(Session& s, const Bytes& name, int step_label) {
  bool opened = false;
  run_step(s, step_label, [&] {
    s.state().channel1 =
        s.pc.files.open(name, {platform::FileMode::Input, platform::FileAccess::Read});
    opened = true;
  });
  return opened;
}

void missing(Session& s, const Bytes& name) {
  s.ERRMODE = error_mode::kNone;
  OUT_PUT(s);  // ends whatever line is open
  s.FORECOLOR = colour::kRed;
  s.OUTTEXT_S = name + " is missing from disk!";
  OUT_PUT(s);
  s.OUTTEXT_S = "Please notify the Sysop!";
  OUT_PUT(s);
  s.TIMEHOLD = 0;
  PRESS_ANYKEY(s);
}

// The two prompts' look: centred, green, the words in angle brackets
// highlighted and blinking.
void continue_prompt(Session& s, const Bytes& text) {
  s.FORECOLOR = colour::kGreen;
  s.BLINK = 1;
  s.CENTER = 1;
  s.OUTTEXT_S = text;
  PROMPT_PUT(s);
}

}  // namespace

Bytes graphics_name(const Bytes& name) {
  const std::size_t folder_end = name.find_last_of("/\\");
  const std::size_t start = folder_end == Bytes::npos ? 0 : folder_end + 1;
  const std::size_t dot = name.find('.', start);
  if (dot == Bytes::npos || dot == start) return name + "G";
  return name.substr(0, dot) + "G" + name.substr(dot);
}

bool SHOW_FILE(Session& s, const Bytes& name) {
  s.TIMEHOLD = 1;
  Display d;
  bool opened = false;
  if (s.GRAPHICS == 1) {
    const Bytes graphics = graphics_name(name);
    if (exists(s, graphics)) opened = open_for_display(s, graphics, label::kShowGraphics);
  }
  if (!opened && exists(s, name)) opened = open_for_display(s, name, label::kShowPlain);
  if (!opened) {
    missing(s, name);
    return false;
  }

  s.ERRMODE = error_mode::kNone;
  s.OUTTEXT_S.clear();
  next_line(s, d);
  while (!d.done) run_step(s, label::kShowFile, [&] { show_line(s, d); });
  run_step(s, label::kShowFile, [&] { s.state().channel1.reset(); });
  return true;
}

void PRESS_ANYKEY(Session& s) {
  run_step(s, label::kPauseTenthsAndPressAnyKey, [&] {
    continue_prompt(s, "Press <any key> to continue...");
    IN_ANYKEY(s);
  });
}

void PRESS_ENTER(Session& s) {
  run_step(s, label::kStatusPageAndPressEnter, [&] {
    continue_prompt(s, "Press <ENTER> to continue <E> to end...");
    IN_ONEKEY(s);
    OUT_PUT(s);
  });
}

}  // namespace morvane::toolkit
