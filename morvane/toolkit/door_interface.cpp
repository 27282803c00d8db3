// The door interface's calls: each sets what its routine reads, calls it and
// hands back what it set.
#include "morvane/toolkit/door_interface.h"

#include "morvane/toolkit/carrier.h"
#include "morvane/toolkit/closing.h"
#include "morvane/toolkit/date_check.h"
#include "morvane/toolkit/input.h"
#include "morvane/toolkit/music.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/prompt.h"
#include "morvane/toolkit/startup.h"
#include "morvane/toolkit/text_display.h"

namespace morvane {

void Door::set_look(const Look& look) {
  s_.FORECOLOR = look.colour;
  s_.BACKCOLOR = look.background;
  s_.TABCOL = look.column;
  s_.CENTER = look.centred ? 1 : 0;
  s_.BOLD = look.bright ? 1 : 0;
  s_.BLINK = look.blinking ? 1 : 0;
  s_.BELL = look.bell ? 1 : 0;
}

void Door::start(const Identity& who) {
  s_.PROGNAME_S = who.name;
  s_.PROGB_S = who.short_name;
  s_.PROGVER_S = who.version;
  s_.NODESTATE = who.one_node_at_a_time ? 0 : 1;
  toolkit::INITIALIZE(s_);
}

void Door::close_configuration() {
  toolkit::close_configuration(s_);
}

void Door::line(const Bytes& text, const Look& look) {
  set_look(look);
  s_.OUTTEXT_S = text;
  toolkit::OUT_PUT(s_);
}

void Door::centred(const Bytes& text, int colour) {
  line(text, Look{.colour = colour, .centred = true});
}

void Door::text(const Bytes& text, const Look& look) {
  set_look(look);
  s_.OUTTEXT_S = text;
  toolkit::OUT_NOCR(s_);
}

void Door::highlighted(const Bytes& text, const Look& look) {
  set_look(look);
  s_.OUTTEXT_S = text;
  toolkit::PROMPT_PUT(s_);
  toolkit::OUT_PUT(s_);
}

void Door::clear() {
  toolkit::CLEAR_SCREEN(s_);
}

Bytes Door::ask(const Bytes& prompt, Letters letters, int colour) {
  s_.FORECOLOR = colour;
  s_.OUTTEXT_S = prompt;
  switch (letters) {
    case Letters::upper: s_.INCASE = 1; break;
    case Letters::lower: s_.INCASE = -1; break;
    case Letters::as_typed: s_.INCASE = 0; break;
  }
  toolkit::IN_PUT(s_);
  return s_.ANSWER_S;
}

char Door::key(const Bytes& prompt, const Bytes& keys, int colour) {
  // INCASE 1 makes the caller's letter upper case; the door's keys are
  // compared in the same case, with the same rule (a to z only).
  Bytes allowed = keys;
  for (char& c : allowed) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  s_.FORECOLOR = colour;
  s_.OUTTEXT_S = prompt;
  toolkit::PROMPT_PUT(s_);
  for (;;) {
    s_.INCASE = 1;
    toolkit::IN_ANYKEY(s_);
    if (s_.ANSWER_S.size() == 1 && allowed.find(s_.ANSWER_S[0]) != Bytes::npos) break;
    s_.COLORSEQ_S.clear();
  }
  const char chosen = s_.ANSWER_S[0];
  line(chosen == '\r' ? Bytes() : s_.ANSWER_S, cyan);
  return chosen;
}

void Door::pause() {
  toolkit::PRESS_ANYKEY(s_);
}

bool Door::more() {
  toolkit::PRESS_ENTER(s_);
  return s_.ANSWER_S != "E";
}

bool Door::show_file(const Bytes& name) {
  return toolkit::SHOW_FILE(s_, name);
}

void Door::play(const Bytes& tune) {
  s_.MUSIC_S = tune;
  toolkit::PLAY_MUSIC(s_);
}

int Door::day_of_year(const Bytes& date) {
  int day = 0;
  toolkit::DATE_DAYNUM(s_, date, day);
  return day;
}

void Door::close() {
  toolkit::DOOR_CLOSE(s_);
}

}  // namespace morvane
