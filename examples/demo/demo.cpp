// The example door's flow, written with the door interface: one call for
// each line shown and each question asked. Every line still goes through the
// toolkit's output routines and every answer through its input engine, so
// the sysop's keys, the status rows, the time limits and the chat all work
// here as in any door; the door program itself only says what to show and
// what to ask.
#include "examples/demo/demo.h"

#include <string>

#include "morvane/prim/date.h"
#include "morvane/toolkit/clock.h"
#include "morvane/toolkit/door_interface.h"

namespace morvane::demo {

namespace {

using morvane::Bytes;
using morvane::Colour;
using morvane::Door;

void menu(Door& door) {
  door.clear();
  door.centred("The Morvane Example Door", Colour::cyan);
  door.line();
  for (const char* option :
       {"(B)ulletins", "(D)ate of today", "(M)usic", "(N)ame your favourite word", "(Q)uit"})
    door.highlighted(option, {.column = 10});
  door.line();
}

void bulletins(Door& door) {
  const char which = door.key("Which bulletin, (1) or (2)? ", "12");
  door.clear();
  // The bulletin's last page stays until the caller has read it; a missing
  // bulletin has had its own prompt after the missing-file message.
  if (door.show_file(which == '1' ? "BULL1.TXT" : "BULL2.TXT")) door.pause();
}

void date_of_today(Door& door) {
  // A primitive with arguments of its own is called as it is, beside the
  // door's calls.
  const Bytes today = toolkit::date_text(door.session());  // MM-DD-YYYY
  struct Layout {
    char letter;
    std::size_t width;
    const char* what;
  };
  const Layout layouts[] = {{'w', 9, "weekday"},  {'n', 11, "day month year"}, {'u', 8, "MM/DD/YY"},
                            {'e', 8, "DD/MM/YY"}, {'s', 8, "YYYYMMDD"},        {'j', 5, "Julian"}};
  door.line();
  for (const Layout& layout : layouts) {
    Bytes text(layout.width, ' ');
    Bytes format(1, layout.letter);
    prim::FORMAT_DATE(today, text, format);
    door.line(Bytes(layout.what) + ": " + text, {.colour = Colour::green, .column = 5});
  }
  door.line("Day " + std::to_string(door.day_of_year(today)) + " of the year",
            {.colour = Colour::cyan, .column = 5});
  door.line();
  door.pause();
}

void music(Door& door) {
  door.play("T160 L8 O4 C E G >C4 <G E C4");
  door.line();
  door.line("A tune for you, in ANSI music.", Colour::magenta);
  door.pause();
}

void favourite_word(Door& door) {
  door.line();
  const Bytes word = door.ask("Your favourite word: ", morvane::Letters::as_typed);
  door.line("You said \"" + word + "\". A fine word.", Colour::green);
  door.pause();
}

}  // namespace

// One caller at a time on a multi-node board: the other nodes are refused
// while this one holds the node lock, MORVDEMO.NET.
const Identity kIdentity{.name = "Morvane Demo",
                         .short_name = "MORVDEMO",
                         .version = "1.0",
                         .one_node_at_a_time = true,
                         .about =
                             "the example door: a menu of bulletins, today's date,\n"
                             "a tune and a question, to show what a door on the kit does."};

void demo_flow(Door& door) {
  for (;;) {
    menu(door);
    // key() waits for one of the menu's keys and ignores every other: the
    // menu is drawn again only after a choice, never for a key that chose
    // nothing (line noise or a stuck key would otherwise flood the caller).
    switch (door.key("Your choice (B,D,M,N,Q)? ", "BDMNQ")) {
      case 'B': bulletins(door); break;
      case 'D': date_of_today(door); break;
      case 'M': music(door); break;
      case 'N': favourite_word(door); break;
      case 'Q': return;
    }
  }
}

}  // namespace morvane::demo
