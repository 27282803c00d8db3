// The door interface's calls that write and start and end: each sets what
// its routine reads, calls it and hands back what it set. The calls that
// ask the caller are in door_asking.cpp.
#include "morvane/toolkit/door_interface.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "morvane/toolkit/carrier.h"
#include "morvane/toolkit/closing.h"
#include "morvane/toolkit/date_check.h"
#include "morvane/toolkit/door_files.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/music.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/prompt.h"
#include "morvane/toolkit/session_state.h"
#include "morvane/toolkit/startup.h"
#include "morvane/toolkit/text_display.h"

namespace morvane {

namespace {

int number_of(Colour colour) {
  return static_cast<int>(colour);
}

// Code page 437's box-drawing characters: the corners top left, top right,
// bottom left, bottom right, then the across and the down line.
struct Frame {
  char top_left, top_right, bottom_left, bottom_right, across, down;
};
constexpr Frame kSingleFrame{'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'};
constexpr Frame kDoubleFrame{'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'};

// The key in brackets of a menu's option, "(P)lay": 'P'; 0 when none.
char bracketed_key(const Bytes& option) {
  const std::size_t open = option.find('(');
  if (open == Bytes::npos || open + 2 >= option.size() || option[open + 2] != ')') return 0;
  return option[open + 1];
}

}  // namespace

Bytes Caller::first_name() const {
  return s_->FULLNAME_S.substr(0, s_->FULLNAME_S.find(' '));
}

int Caller::seconds_left() const {
  return s_->SECSLEFT > 0 ? static_cast<int>(s_->SECSLEFT) : 0;
}

void Door::again_if_ended() {
  toolkit::again_if_ended(s_);
}

void Door::set_look(const Look& look) {
  s_.FORECOLOR = number_of(look.colour);
  s_.BACKCOLOR = number_of(look.background);
  s_.TABCOL = look.column;
  s_.CENTER = look.centred ? 1 : 0;
  s_.BOLD = look.bright ? 1 : 0;
  s_.BLINK = look.blinking ? 1 : 0;
  s_.BELL = look.bell ? 1 : 0;
}

void Door::start(const Identity& who) {
  again_if_ended();
  s_.PROGNAME_S = who.name;
  s_.PROGB_S = who.short_name;
  s_.PROGVER_S = who.version;
  s_.NODESTATE = who.one_node_at_a_time ? toolkit::node_state::kOneNodeAtATime
                                        : toolkit::node_state::kAnyNumberOfNodes;
  toolkit::INITIALIZE(s_);
}

const std::vector<Bytes>& Door::configuration() {
  again_if_ended();
  std::optional<std::vector<Bytes>>& lines = s_.state().configuration_lines;
  if (!lines) {
    lines.emplace();
    for (Bytes line; toolkit::read_configuration_line(s_, line);) lines->push_back(line);
    toolkit::close_configuration(s_);
  }
  return *lines;
}

void Door::close_configuration() {
  again_if_ended();
  toolkit::close_configuration(s_);
}

void Door::line(const Bytes& text, const Look& look) {
  again_if_ended();
  set_look(look);
  s_.OUTTEXT_S = text;
  toolkit::OUT_PUT(s_);
}

void Door::centred(const Bytes& text, Colour colour) {
  line(text, Look{.colour = colour, .centred = true});
}

void Door::text(const Bytes& text, const Look& look) {
  again_if_ended();
  set_look(look);
  s_.OUTTEXT_S = text;
  toolkit::OUT_NOCR(s_);
}

void Door::highlighted(const Bytes& text, const Look& look) {
  again_if_ended();
  set_look(look);
  s_.OUTTEXT_S = text;
  toolkit::PROMPT_PUT(s_);
  toolkit::OUT_PUT(s_);
}

void Door::clear() {
  again_if_ended();
  toolkit::CLEAR_SCREEN(s_);
}

bool Door::move_to(int row, int column) {
  again_if_ended();
  // CURSOR_SEQ places only inside the caller's window; a request outside it
  // would stay set for a later line.
  if (row < 1 || row > 23 || column < 1 || column > 79) return false;
  s_.ROWPOS = row;
  s_.COLPOS = column;
  s_.OUTTEXT_S.clear();
  toolkit::OUT_NOCR(s_);
  return true;
}

void Door::box(const std::vector<Bytes>& lines, const Box& look) {
  again_if_ended();
  const Frame& frame = look.double_lines ? kDoubleFrame : kSingleFrame;
  std::size_t width = 0;
  for (const Bytes& text : lines) width = std::max(width, text.size());
  const Bytes across(width + 2, frame.across);
  int row = look.row;
  // Each row of the box starts at its place: its row and column when the
  // box has a row, else the column of the next line.
  auto place = [&] {
    Look first{.colour = look.frame, .column = look.column};
    if (row >= 1) {
      s_.ROWPOS = row++;
      s_.COLPOS = look.column;
      first.column = 1;
    }
    return first;
  };
  line(frame.top_left + across + frame.top_right, place());
  for (const Bytes& text : lines) {
    this->text(Bytes(1, frame.down) + ' ', place());
    this->text(text + Bytes(width - text.size(), ' '), look.text);
    line(Bytes(" ") + frame.down, look.frame);
  }
  line(frame.bottom_left + across + frame.bottom_right, place());
}

char Door::menu(const std::vector<Bytes>& options, const Bytes& prompt, const Look& look) {
  again_if_ended();
  Bytes keys;
  for (const Bytes& option : options) {
    if (const char key = bracketed_key(option)) keys += key;
  }
  if (keys.empty()) throw std::invalid_argument("a menu with no (K)ey to choose");
  for (const Bytes& option : options) highlighted(option, look);
  line();
  return key(prompt, keys, look.colour);
}

void Door::pause() {
  again_if_ended();
  toolkit::PRESS_ANYKEY(s_);
}

bool Door::more() {
  again_if_ended();
  toolkit::PRESS_ENTER(s_);
  return s_.ANSWER_S != "E";
}

bool Door::show_file(const Bytes& name) {
  again_if_ended();
  return toolkit::SHOW_FILE(s_, name);
}

void Door::play(const Bytes& tune) {
  again_if_ended();
  s_.MUSIC_S = tune;
  toolkit::PLAY_MUSIC(s_);
}

int Door::day_of_year(const Bytes& date) {
  again_if_ended();
  int day = 0;
  toolkit::DATE_DAYNUM(s_, date, day);
  return day;
}

Bytes Door::read_file(const Bytes& name, int step_label) {
  again_if_ended();
  return toolkit::read_shared_file(s_, name, step_label);
}

void Door::change_file(const Bytes& name, int step_label,
                       const std::function<void(Bytes&)>& change) {
  again_if_ended();
  toolkit::change_shared_file(s_, name, step_label, change);
}

Bytes Door::read_record(const Bytes& name, int record_length, int number, int step_label) {
  again_if_ended();
  return toolkit::read_shared_record(s_, name, record_length, number, step_label);
}

void Door::change_record(const Bytes& name, int record_length, int number, int step_label,
                         const std::function<void(Bytes&)>& change) {
  again_if_ended();
  toolkit::change_shared_record(s_, name, record_length, number, step_label, change);
}

void Door::on_hang_up(std::function<void()> hook) {
  again_if_ended();
  s_.state().hang_up_hook = std::move(hook);
}

void Door::on_end(std::function<void()> hook) {
  again_if_ended();
  s_.state().end_hook = std::move(hook);
}

void Door::close() {
  again_if_ended();
  toolkit::DOOR_CLOSE(s_);
}

void run_door(toolkit::Session& s, const Identity& who, const std::function<void(Door&)>& body) {
  Door door(s);
  door.start(who);
  door.configuration();
  body(door);
  // The door swallowed the end: the run ends with it all the same.
  toolkit::again_if_ended(s);
  door.close();
}

}  // namespace morvane
