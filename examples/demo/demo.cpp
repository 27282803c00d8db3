// The example door's flow. Every line goes through the toolkit's output
// routines and every answer through its input engine, so the sysop's keys,
// the status rows, the time limits and the chat all work here as in any
// door; the door program itself only says what to show and what to ask.
#include "morvane/examples/demo/demo.h"

#include "morvane/prim/date.h"
#include "morvane/toolkit/carrier.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/closing.h"
#include "morvane/toolkit/date_check.h"
#include "morvane/toolkit/input.h"
#include "morvane/toolkit/music.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/prompt.h"
#include "morvane/toolkit/startup.h"
#include "morvane/toolkit/text_display.h"

namespace demo {

namespace {

using toolkit::Bytes;
using toolkit::Session;

// A prompt with its keys highlighted, the cursor left after it.
void prompt(Session& s, const Bytes& text) {
  s.FORECOLOR = 3;
  s.OUTTEXT_S = text;
  toolkit::PROMPT_PUT(s);
}

// One key of the caller's, in upper case; Enter gives a carriage return.
char one_key(Session& s, const Bytes& question) {
  prompt(s, question);
  toolkit::IN_ONEKEY(s);
  toolkit::OUT_PUT(s);  // ends the prompt's line
  return s.ANSWER_S.empty() ? '\r' : s.ANSWER_S[0];
}

void menu(Session& s) {
  toolkit::CLEAR_SCREEN(s);
  s.CENTER = 1;
  toolkit::put_line(s, 6, "The Morvane Example Door");
  toolkit::put_line(s, 3, "");
  for (const char* option :
       {"(B)ulletins", "(D)ate of today", "(M)usic", "(N)ame your favourite word", "(Q)uit"}) {
    s.TABCOL = 10;
    prompt(s, option);
    toolkit::OUT_PUT(s);
  }
  toolkit::put_line(s, 3, "");
}

void bulletins(Session& s) {
  const char which = one_key(s, "Which bulletin, (1) or (2)? ");
  if (which != '1' && which != '2') return;
  toolkit::CLEAR_SCREEN(s);
  toolkit::SHOW_FILE(s, which == '1' ? "BULL1.TXT" : "BULL2.TXT");
  toolkit::PRESS_ANYKEY(s);
}

void date_of_today(Session& s) {
  const Bytes today = toolkit::date_text(s);  // MM-DD-YYYY
  struct Layout {
    char letter;
    std::size_t width;
    const char* what;
  };
  const Layout layouts[] = {{'w', 9, "weekday"},  {'n', 11, "day month year"}, {'u', 8, "MM/DD/YY"},
                            {'e', 8, "DD/MM/YY"}, {'s', 8, "YYYYMMDD"},        {'j', 5, "Julian"}};
  toolkit::put_line(s, 3, "");
  for (const Layout& layout : layouts) {
    Bytes text(layout.width, ' ');
    Bytes format(1, layout.letter);
    prim::FORMAT_DATE(today, text, format);
    s.TABCOL = 5;
    toolkit::put_line(s, 2, Bytes(layout.what) + ": " + text);
  }
  int day = 0;
  toolkit::DATE_DAYNUM(s, today, day);
  s.TABCOL = 5;
  toolkit::put_line(s, 6, "Day " + std::to_string(day) + " of the year");
  toolkit::put_line(s, 3, "");
  toolkit::PRESS_ANYKEY(s);
}

void music(Session& s) {
  s.MUSIC_S = "T160 L8 O4 C E G >C4 <G E C4";
  toolkit::PLAY_MUSIC(s);
  toolkit::put_line(s, 5, "");
  toolkit::put_line(s, 5, "A tune for you, in ANSI music.");
  toolkit::PRESS_ANYKEY(s);
}

void favourite_word(Session& s) {
  toolkit::put_line(s, 3, "");
  s.FORECOLOR = 3;
  s.OUTTEXT_S = "Your favourite word: ";
  s.INCASE = 0;  // as typed
  toolkit::IN_PUT(s);
  toolkit::put_line(s, 2, "You said \"" + s.ANSWER_S + "\". A fine word.");
  toolkit::PRESS_ANYKEY(s);
}

}  // namespace

void demo_main(Session& s) {
  s.PROGNAME_S = "Morvane Demo";
  s.PROGB_S = "MORVDEMO";
  s.PROGVER_S = "1.0";
  s.NODESTATE = 0;  // one node at a time on a multi-node board
  toolkit::INITIALIZE(s);
  s.channel1.reset();  // the configuration file has no lines of the door's own
  for (;;) {
    menu(s);
    switch (one_key(s, "Your choice (B,D,M,N,Q)? ")) {
      case 'B': bulletins(s); break;
      case 'D': date_of_today(s); break;
      case 'M': music(s); break;
      case 'N': favourite_word(s); break;
      case 'Q': toolkit::DOOR_CLOSE(s);
      default: break;
    }
  }
}

}  // namespace demo
