// The door interface in C against the C++ door interface: for every C call,
// a door that makes it and a door that makes its C++ counterpart send the
// caller the same bytes, leave the local screen and the session the same
// and get the same result, over the same caller's typing. Then doors written
// in C (door_c_doors.c, without unwind tables) that go on calling after
// the end of the run or make a fault of their own.
#include "morvane/door_c.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "morvane/door.h"
#include "morvane/testing/door_rig.h"
#include "morvane/toolkit/door_c_bridge.h"
#include "tests/support/call_outcome.h"
#include "tests/unit/door_c_doors.h"

namespace {

using morvane::Colour;
using morvane::Door;
using morvane::toolkit::Session;

// One row of the comparison. Both functions must put their results into the same text, since the
// two strings are compared as they stand. The members with defaults come last, so that a row which
// needs no typing, local caller or configuration lines can leave them out.
struct Case {
  const char* call;
  std::function<std::string(mv_door*)> in_c;  // its results, as text
  std::function<std::string(Door&)> in_cpp;   // the same results
  std::string typed = {};                     // by the caller, at 1 s
  bool local_caller = false;
  std::vector<std::string> own_lines = {};  // the configuration file's from line 5 on
};

// `body` as the door's function of a C door, over the session.
std::string called_in_c(Session& s, const std::function<std::string(mv_door*)>& body) {
  // A C door gets one void pointer for its data, so the body to run and the place for its result
  // travel together in this struct. It lives on the stack, which is enough because the door runs
  // to its end before this function returns.
  struct Call {
    const std::function<std::string(mv_door*)>* body;
    std::string result;
  } call{&body, {}};
  Door door(s);
  // The lambda captures nothing, so it converts to the plain function pointer a C door is; what it
  // needs comes through `data`.
  morvane::toolkit::c_door_body(
      [](mv_door* run, void* data) {
        Call& c = *static_cast<Call*>(data);
        c.result = (*c.body)(run);
      },
      &call)(door);
  // Not reached when the call above throws: the result is then lost, as it is for a C++ body that
  // is left by an exception.
  return call.result;
}

std::string code(int returned) {
  return std::to_string(returned);
}

// The codes of calls made one after the other: a braced list is evaluated
// in its order, where the operands of + are not.
std::string codes(std::initializer_list<int> returned) {
  // Nothing separates the codes, so three calls that each return 0 read "000".
  std::string all;
  for (const int each : returned) all += code(each);
  return all;
}

// Results of calls made one after the other, joined by "/".
std::string joined(std::initializer_list<std::string> parts) {
  std::string all;
  // The separator depends on the text so far, not on the position: an empty first part leaves no
  // "/" behind it, while a later empty part does get one before it.
  for (const std::string& part : parts) all += (all.empty() ? "" : "/") + part;
  return all;
}

std::string key_code(char key) {
  // Plain char may be signed; the cast keeps a key above 127 from becoming a negative code. 'Q'
  // gives "81".
  return code(static_cast<unsigned char>(key));
}

std::string key_code(std::optional<char> key) {
  // An empty optional is C++'s way to say that no key came; MV_NO_KEY is the C calls' code for the
  // same.
  return key ? key_code(*key) : code(MV_NO_KEY);
}

// An answer in a buffer of the door's, and the length mv_ask() returned.
template <std::size_t size>
std::string answered(const char (&buffer)[size], int length) {
  // The buffer is read up to its NUL, so the call must have terminated it. The length stands
  // apart, so that an answer cut to fit still shows its whole length.
  return std::string(buffer) + "/" + code(length);
}

void change_to_xy(mv_door*, mv_bytes* bytes, void*) {
  // Replaces all the bytes, as the assignment in the C++ row does; the length is given, not taken
  // from a NUL.
  mv_bytes_set(bytes, "XY", 2);
}

void add_bob(mv_door*, mv_bytes* bytes, void*) {
  size_t length = 0;
  const char* before = mv_bytes_data(bytes, &length);
  // Checks what the C call hands to its change function. With other bytes nothing is added, and
  // the file read back then differs from that of the C++ row, which appends without asking.
  if (length == 9 && std::string(before, length) == "ADA 120\r\n")
    mv_bytes_append(bytes, "BOB 90\r\n", 8);
}

TEST(DoorC, EveryCallSendsWhatItsCppCounterpartSends) {
  // In each row the C body comes first and its C++ counterpart second.
  const Case cases[] = {
      {"line", [](mv_door* d) { return code(mv_line(d, "Hello", MV_CYAN)); },
       [](Door& door) {
         // The C++ call returns nothing, so the row writes out the "0" that the C call returns
         // while the run goes on. Other rows for calls without a result do the same.
         door.line("Hello", Colour::cyan);
         return "0";
       }},
      {"line with a whole look",
       [](mv_door* d) {
         // The values go by position, so they must follow the order of mv_look's members. The 10
         // is the column, and the last three are bright, blinking and bell, here the reverse of
         // the looks in the rows below.
         const mv_look look = {MV_RED, MV_BLUE, 10, 0, 0, 1, 1};
         return code(mv_line_look(d, "Tabbed", &look));
       },
       [](Door& door) {
         door.line("Tabbed", {.colour = Colour::red,
                              .background = Colour::blue,
                              .column = 10,
                              .bright = false,
                              .blinking = true,
                              .bell = true});
         return "0";
       }},
      {"the default look, by NULL and by MV_LOOK_DEFAULT; an empty line by NULL",
       [](mv_door* d) {
         const mv_look look = MV_LOOK_DEFAULT;
         // The missing look and MV_LOOK_DEFAULT are both held against an empty C++ look, so the
         // two ways to ask for the default cannot drift apart.
         return codes({mv_line_look(d, "Default", nullptr), mv_text_look(d, "A ", &look),
                       mv_line(d, nullptr, MV_YELLOW)});
       },
       [](Door& door) {
         door.line("Default", {});
         door.text("A ", {});
         door.line();
         return "000";
       }},
      {"centred", [](mv_door* d) { return code(mv_centred(d, "The Middle", MV_GREEN)); },
       [](Door& door) {
         door.centred("The Middle", Colour::green);
         return "0";
       }},
      {"text pieces, then the line's end",
       [](mv_door* d) {
         // Bright is spelled out as 1 here, while the C++ side leaves it to its default; the row
         // also shows that the two defaults agree.
         const mv_look look = {MV_MAGENTA, MV_BLACK, 4, 0, 1, 0, 0};
         return codes({mv_text(d, "Two ", MV_WHITE), mv_text_look(d, "colours", &look),
                       mv_line_look(d, "", nullptr)});
       },
       [](Door& door) {
         door.text("Two ", Colour::white);
         door.text("colours", {.colour = Colour::magenta, .column = 4});
         door.line();
         return "000";
       }},
      {"highlighted",
       [](mv_door* d) {
         const mv_look look = {MV_YELLOW, MV_BLACK, 10, 0, 1, 0, 0};
         return code(mv_highlighted(d, "(Q)uit", &look));
       },
       [](Door& door) {
         door.highlighted("(Q)uit", {.column = 10});
         return "0";
       }},
      {"clear",
       [](mv_door* d) {
         // A line is written first, so that the clearing has something to take away.
         return codes({mv_line(d, "gone", MV_YELLOW), mv_clear(d)});
       },
       [](Door& door) {
         door.line("gone");
         door.clear();
         return "00";
       }},
      {"move_to, and off the caller's window",
       [](mv_door* d) {
         return codes({mv_move_to(d, 12, 30), mv_text(d, "Here", MV_WHITE), mv_move_to(d, 24, 1),
                       mv_move_to(d, 1, 80)});
       },
       [](Door& door) {
         // Kept in a variable because the text must be written between the two moves, and
         // door.text() gives no value that could stand in the list.
         const bool moved = door.move_to(12, 30);
         door.text("Here", Colour::white);
         // The 0 fills the place of the text's code. Row 24 and column 80 are the two places
         // outside the caller's window, and the refusal of each is part of the result.
         return codes({moved, 0, door.move_to(24, 1), door.move_to(1, 80)});
       }},
      {"box, on the next line",
       [](mv_door* d) {
         const char* lines[] = {"High scores", "ADA 120"};
         // By position: the frame's colour, the text's colour, row, column, double lines. Row 0
         // asks for no place of its own, so the box goes on the next line, as when the C++ look
         // names no row.
         const mv_box_look look = {MV_CYAN, MV_WHITE, 0, 5, 0};
         return code(mv_box(d, lines, 2, &look));
       },
       [](Door& door) {
         door.box({"High scores", "ADA 120"}, {.column = 5});
         return "0";
       }},
      {"box, at a place, in double lines; and the default box",
       [](mv_door* d) {
         const char* lines[] = {"Hi"};
         const mv_box_look look = {MV_RED, MV_GREEN, 3, 40, 1};
         // The second box follows one set at a fixed place, so the row also compares where a
         // default box lands after it.
         return codes({mv_box(d, lines, 1, &look), mv_box(d, lines, 1, nullptr)});
       },
       [](Door& door) {
         door.box({"Hi"}, {.frame = Colour::red,
                           .text = Colour::green,
                           .row = 3,
                           .column = 40,
                           .double_lines = true});
         door.box({"Hi"});
         return "00";
       }},
      {"menu, after keys that choose nothing",
       [](mv_door* d) {
         // The third option has no letter in parentheses. Of the keys "xas", x and a therefore
         // choose nothing, although that option begins with A, and s picks the scores.
         const char* options[] = {"(P)lay", "(S)cores", "A line, no key", "(Q)uit"};
         const mv_look look = {MV_GREEN, MV_BLACK, 10, 0, 1, 0, 0};
         return code(mv_menu(d, options, 4, "Choice? ", &look));
       },
       [](Door& door) {
         return key_code(door.menu({"(P)lay", "(S)cores", "A line, no key", "(Q)uit"}, "Choice? ",
                                   {.colour = Colour::green, .column = 10}));
       },
       "xas"},
      {"ask",
       [](mv_door* d) {
         char answer[20];
         // The two backspaces take back "am", so "sam" becomes "s" and then "sue", an answer of
         // length 3.
         return answered(answer, mv_ask(d, "Your name: ", nullptr, answer, sizeof answer));
       },
       [](Door& door) {
         const morvane::Bytes answer = door.ask("Your name: ");
         return answer + "/" + code(static_cast<int>(answer.size()));
       },
       "sam\b\bue\r"},
      {"ask, an answer longer than the buffer: cut, its whole length returned",
       [](mv_door* d) {
         // Room for three letters and the NUL. "hello" is cut to its first three, yet 5 comes
         // back, which tells a door that its buffer was too small.
         char answer[4];
         return answered(answer, mv_ask(d, "Word: ", nullptr, answer, sizeof answer));
       },
       [](Door& door) { return door.ask("Word: ").substr(0, 3) + "/5"; }, "hello\r"},
      {"ask, a most length: what does not fit is taken unseen",
       [](mv_door* d) {
         // With at most 4 letters, e and f are dropped. The backspace then takes back d, the
         // control byte adds nothing and g takes the free place: a, b, c, g, length 4.
         const mv_answer how = {4, MV_UPPER, MV_YELLOW};
         char answer[10];
         return answered(answer, mv_ask(d, "Name: ", &how, answer, sizeof answer));
       },
       [](Door& door) { return door.ask("Name: ", {.max_length = 4}) + "/4"; }, "abcdef\b\x01g\r"},
      {"ask, in lower case, in green",
       [](mv_door* d) {
         // The 0 sets no most length, as the C++ call that names none.
         const mv_answer how = {0, MV_LOWER, MV_GREEN};
         char answer[10];
         return answered(answer, mv_ask(d, "Word: ", &how, answer, sizeof answer));
       },
       [](Door& door) { return door.ask("Word: ", morvane::Letters::lower, Colour::green) + "/5"; },
       "MiXed\r"},
      {"ask, a most length, letters as typed",
       [](mv_door* d) {
         const mv_answer how = {10, MV_AS_TYPED, MV_WHITE};
         // Ten letters at most and the NUL, so this buffer can never cut the answer.
         char answer[11];
         return answered(answer, mv_ask(d, "Word: ", &how, answer, sizeof answer));
       },
       [](Door& door) {
         return door.ask("Word: ", {.max_length = 10,
                                    .letters = morvane::Letters::as_typed,
                                    .colour = Colour::white}) +
                "/5";
       },
       "MiXed\r"},
      {"number, a letter refused, out of the range asked again",
       [](mv_door* d) {
         int number = 0;
         // The x is refused, so the first answer is 150, above 100, and the question comes again.
         // The number arrives through the pointer and the return value is only the code, so the
         // result shows both.
         const int returned = mv_number(d, "Guess (1-100): ", 1, 100, MV_YELLOW, &number);
         return code(returned) + "/" + code(number);
       },
       [](Door& door) { return "0/" + code(door.number("Guess (1-100): ", 1, 100)); },
       "1x50\r\r-42\r"},
      {"number, below zero",
       [](mv_door* d) {
         int number = 0;
         // The range goes below zero, so a minus can begin the number. The typing puts a second
         // one after the digit, and both interfaces must treat it alike.
         const int returned = mv_number(d, "Degrees: ", -40, 50, MV_CYAN, &number);
         return code(returned) + "/" + code(number);
       },
       [](Door& door) { return "0/" + code(door.number("Degrees: ", -40, 50, Colour::cyan)); },
       "-5-\r"},
      {"key, after keys that choose nothing",
       [](mv_door* d) { return code(mv_key(d, "Your choice (B,Q)? ", "BQ", MV_YELLOW)); },
       [](Door& door) { return key_code(door.key("Your choice (B,Q)? ", "BQ")); }, "x\r1 \x1bq"},
      {"key, Enter among the keys",
       [](mv_door* d) { return code(mv_key(d, "Go on? ", "\rN", MV_WHITE)); },
       [](Door& door) { return key_code(door.key("Go on? ", "\rN", Colour::white)); }, "\r"},
      {"key with a time-out, a key that chooses nothing, then one of them",
       [](mv_door* d) { return code(mv_key_within(d, "Again (Y,N)? ", "yn", 10000, MV_YELLOW)); },
       [](Door& door) {
         // The same wait as the 10000 in the C row, which counts in milliseconds. Both rows list
         // the keys in lower case, so the handling of case is compared too.
         return key_code(door.key("Again (Y,N)? ", "yn", std::chrono::seconds(10)));
       },
       "xn"},
      {"key with a time-out that passes",
       [](mv_door* d) { return code(mv_key_within(d, "Again (Y,N)? ", "YN", 4500, MV_RED)); },
       [](Door& door) {
         return key_code(
             door.key("Again (Y,N)? ", "YN", std::chrono::milliseconds(4500), Colour::red));
       },
       "x"},
      {"mv_wait, then key_waiting: the key, then none",
       [](mv_door* d) {
         // The order matters: the wait leaves the key unread, the first key_waiting takes it and
         // the second must find none, which reads as MV_NO_KEY.
         return joined({code(mv_wait(d)), code(mv_key_waiting(d)), code(mv_key_waiting(d))});
       },
       [](Door& door) {
         // The counterpart of mv_wait is a toolkit call on the door's session, the same one the
         // C++ doors' own loops use.
         morvane::toolkit::wait_for_caller(door.session(), true);
         return joined({"0", key_code(door.key_waiting()), key_code(door.key_waiting())});
       },
       "q"},
      {"pause", [](mv_door* d) { return code(mv_pause(d)); },
       [](Door& door) {
         door.pause();
         return "0";
       },
       "x"},
      {"more, E", [](mv_door* d) { return code(mv_more(d)); },
       [](Door& door) { return code(door.more()); }, "e"},
      {"more, Enter", [](mv_door* d) { return code(mv_more(d)); },
       [](Door& door) { return code(door.more()); }, "\r"},
      {"show_file", [](mv_door* d) { return code(mv_show_file(d, "NEWS.TXT")); },
       [](Door& door) { return code(door.show_file("NEWS.TXT")); }},
      {"show_file, missing", [](mv_door* d) { return code(mv_show_file(d, "BULL9.TXT")); },
       [](Door& door) { return code(door.show_file("BULL9.TXT")); }, " "},
      {"play", [](mv_door* d) { return code(mv_play(d, "T120 L8 CDE")); },
       [](Door& door) {
         door.play("T120 L8 CDE");
         return "0";
       }},
      {"play, for a local caller", [](mv_door* d) { return code(mv_play(d, "MF T120 L8 CDE")); },
       [](Door& door) {
         // Uses the same notes as the row above with "MF" in front, this time for a caller at the
         // machine itself, so what matters is the local side of the outcome.
         door.play("MF T120 L8 CDE");
         return "0";
       },
       "", true},
      {"day_of_year, and a malformed date",
       [](mv_door* d) {
         // One good and one malformed date: the C call must give the very number the C++ call
         // gives for each, also for the one that has no day.
         return codes({mv_day_of_year(d, "04-01-1989"), mv_day_of_year(d, "13-45-89")});
       },
       [](Door& door) {
         return codes({door.day_of_year("04-01-1989"), door.day_of_year("13-45-89")});
       }},
      {"the configuration file's own lines",
       [](mv_door* d) {
         std::string lines = code(mv_configuration_lines(d));
         for (int i = 0; i < 3; ++i) {
           // Set to a value that no line here has, so that the call must write the length even
           // when it returns NULL. With the lines "EASY" and "3 lives" the third turn asks beyond
           // the end, and the whole result is "2/EASY/3 lives/NULL:0/2".
           size_t length = 99;
           const char* line = mv_configuration_line(d, i, &length);
           lines += "/" + (line ? std::string(line, length) : "NULL:" + code(int(length)));
         }
         // Counted again after the lookups, to show that reading the lines does not use them up.
         return lines + "/" + code(mv_configuration_lines(d));
       },
       [](Door& door) {
         std::string lines = code(static_cast<int>(door.configuration().size()));
         for (const morvane::Bytes& line : door.configuration()) lines += "/" + line;
         // "NULL:0" is written out because the C++ side hands over the lines as a container, with
         // nothing to ask beyond its end.
         return lines + "/NULL:0/" + code(static_cast<int>(door.configuration().size()));
       },
       "",
       false,
       {"EASY", "3 lives"}},
      {"close_configuration",
       [](mv_door* d) {
         // The line afterwards shows that the door can go on once its configuration is closed.
         return codes({mv_close_configuration(d), mv_line(d, "closed", MV_YELLOW)});
       },
       [](Door& door) {
         door.close_configuration();
         door.line("closed");
         return "00";
       },
       "",
       false,
       {"EASY"}},
      {"change_file and read_file",
       [](mv_door* d) {
         size_t length = 0;
         const std::string changed = code(mv_change_file(d, "SCORES.DAT", 61000, add_bob, nullptr));
         const char* all = mv_read_file(d, "SCORES.DAT", 61000, &length);
         // Copied before the next read, which writes its own length into the same variable.
         std::string read = std::string(all, length);
         const char* none = mv_read_file(d, "NONE.DAT", 61000, &length);
         // A file that is not there must read as an empty string with length 0, not as NULL:
         // `none` is appended here as a C string, which a null pointer would not survive.
         return changed + "/" + read + "/" + none + code(static_cast<int>(length));
       },
       [](Door& door) {
         door.change_file("SCORES.DAT", 61000, [](morvane::Bytes& all) { all += "BOB 90\r\n"; });
         return joined(
             {"0", door.read_file("SCORES.DAT", 61000), door.read_file("NONE.DAT", 61000) + "0"});
       }},
      {"change_record and read_record: NUL bytes kept",
       [](mv_door* d) {
         size_t length = 0;
         std::string all =
             code(mv_change_record(d, "SCORES.DAT", 4, 3, 100, change_to_xy, nullptr)) + "/";
         const char* first = mv_read_record(d, "SCORES.DAT", 4, 3, 100, &length);
         // Built from pointer and length, because a record may hold NUL bytes and a C string would
         // stop at the first of them.
         all += std::string(first, length) + "/";
         // A record further on than the one just written; whatever the C++ call gives for it, the
         // C call must give as well, length included.
         const char* beyond = mv_read_record(d, "SCORES.DAT", 4, 9, 100, &length);
         return all + std::string(beyond, length);
       },
       [](Door& door) {
         door.change_record("SCORES.DAT", 4, 3, 100, [](morvane::Bytes& r) { r = "XY"; });
         return joined({"0", door.read_record("SCORES.DAT", 4, 3, 100),
                        door.read_record("SCORES.DAT", 4, 9, 100)});
       }},
      {"the caller's facts",
       [](mv_door* d) {
         // The first name is made a std::string, since two C strings cannot be joined with +. The
         // three yes-or-no facts stand together without a separator, one digit each.
         return std::string(mv_caller_full_name(d)) + "/" + mv_caller_first_name(d) + "/" +
                mv_caller_last_name(d) + "/" + mv_caller_board_name(d) + "/" + mv_caller_words(d) +
                "/" + code(mv_caller_node(d)) + "/" + code(mv_caller_seconds_left(d)) + "/" +
                code(mv_caller_minutes_left(d)) + "/" + code(mv_caller_ansi(d)) +
                code(mv_caller_local(d)) + code(mv_caller_several_nodes(d)) + "/" +
                code(mv_caller_security_level(d)) + "/" + code(mv_caller_times_on(d));
       },
       [](Door& door) {
         const morvane::Caller c = door.caller();
         return c.full_name() + "/" + c.first_name() + "/" + c.last_name() + "/" + c.board_name() +
                "/" + c.words() + "/" + code(c.node()) + "/" + code(c.seconds_left()) + "/" +
                code(c.minutes_left()) + "/" + code(c.ansi()) + code(c.local()) +
                code(c.several_nodes()) + "/" + code(c.security_level()) + "/" + code(c.times_on());
       }},
      {"close", [](mv_door* d) { return code(mv_close(d)); },
       [](Door& door) -> std::string { door.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Built once and given to both runs, so that typing, caller and configuration cannot differ
    // and any difference comes from the calls.
    const morvane::testing_support::CallSetting setting{c.typed, c.local_caller, c.own_lines};
    const morvane::testing_support::CallOutcome in_c = morvane::testing_support::outcome_of(
        setting, [&](Session& s) { return called_in_c(s, c.in_c); });
    const morvane::testing_support::CallOutcome in_cpp =
        morvane::testing_support::outcome_of(setting, [&](Session& s) {
          // The door is made inside the run, over that run's session, just as called_in_c() makes
          // its own.
          Door door(s);
          return c.in_cpp(door);
        });
    EXPECT_EQ(in_c.sent, in_cpp.sent);
    // Compared inside EXPECT_TRUE, so a failure prints the words below and not two whole screens.
    EXPECT_TRUE(in_c.local == in_cpp.local) << "the local screen";
    EXPECT_EQ(in_c.result, in_cpp.result);
    // Equal bytes are not enough: a call that left the session in another state would only show in
    // what the door does next.
    EXPECT_EQ(in_c.session, in_cpp.session);
    EXPECT_EQ(in_c.exit_code, in_cpp.exit_code);
  }
}

// A door in C that goes on calling after the run has ended, however it
// ended: each call returns MV_ENDED at once, nothing more reaches either
// screen, and the hooks run once each, in their order, as a C++ door's do.
TEST(DoorC, ADoorThatGoesOnCallingAfterTheEndGetsNothingMore) {
  struct End {
    const char* how;
    std::function<void(morvane::testing::DoorRig&)> timeline;
    std::string steps;  // the door's log
    // Whether the caller is still there to read the last lines. False only for the hang-up, which
    // is also the one end that saves the game, so the check of GAME.DAT uses it too.
    bool farewell;
  };
  // The count must match the calls that keeps_calling() makes after the end; a call added there
  // changes both numbers.
  const std::string after_the_end = "ended, 7 of 7 ended at once";
  // The log shows the order of the hooks: at a hang-up that hook comes first, then the hook of the
  // end. The other ends never run the hang-up's hook. A door that returns by itself makes no calls
  // after the end, so its log has no count.
  const End ends[] = {
      {"the door returns", [](auto& rig) { rig.caller_types(2, "Ada\r"); }, "asked, end", true},
      {"the caller hangs up", [](auto& rig) { rig.caller_hangs_up(2); },
       "hang-up, saved, end, its line ended it, " + after_the_end, false},
      {"the sysop's F8", [](auto& rig) { rig.sysop_presses(2, morvane::platform::scan::kF8); },
       "end, " + after_the_end, true},
      {"the time used up", [](auto& rig) { rig.board.drop.minutes_left = 1; },
       "end, " + after_the_end, true},
  };
  for (const End& end : ends) {
    SCOPED_TRACE(end.how);
    morvane::testing::DoorRig rig;
    rig.board.remote_caller();
    rig.expect_cut_off = true;
    end.timeline(rig);
    // Zeroed, because note() looks for the end of the text before it adds the first step.
    door_log log{};
    EXPECT_EQ(rig.run(c_test_door, keeps_calling, &log), 0);
    EXPECT_EQ(std::string(log.text), end.steps);
    const morvane::testing::CallerScreen caller = rig.caller_screen();
    // Searched in the bytes sent and not on the screen, where later output could have covered the
    // words.
    EXPECT_EQ(rig.caller_bytes().find("Still here"), std::string::npos);
    EXPECT_FALSE(rig.local_screen().shows("Still here"));
    EXPECT_EQ(caller.shows("Thank you for using C Door !"), end.farewell) << caller.text();
    EXPECT_EQ(caller.shows("Your game is saved."), end.farewell);
    if (end.farewell) {
      // The farewell stands lower on the screen, so the hook of the end had its say before it.
      EXPECT_GT(caller.row_of("Thank you for using"), caller.row_of("Your game is saved."));
    } else {
      EXPECT_FALSE(rig.local_screen().shows("Your game is saved."));
      EXPECT_TRUE(rig.local_screen().shows("Carrier Lost...... Returning to Morvane Test Board"));
    }
    // Only the hang-up's hook writes this file, so after any other end it reads as empty.
    EXPECT_EQ(rig.file("GAME.DAT"), end.farewell ? "" : "SAVED\r\n") << "the hang-up's save";
  }
}

// A fault of a C door's own, that the C++ interface throws for or that C
// lets through where C++ would not compile, ends the run as a C++ door's
// fault does: the rig, as morvane::run() and mv_run(), gets the exception
// once the door's function has returned, and nothing more was sent.
TEST(DoorC, AFaultOfTheDoorsEndsTheRunAsInCpp) {
  // These names are the ones faulty_door() compares with; a name it does not know would make the
  // fault of "letters" there.
  for (const char* fault : {"menu", "number", "colour", "letters"}) {
    SCOPED_TRACE(fault);
    morvane::testing::DoorRig rig;
    rig.board.remote_caller();
    door_log log{fault, {}};
    // All four faults must come out as the same type, although the door's C code has gone on and
    // returned in between.
    EXPECT_THROW(rig.run(c_test_door, faulty_door, &log), std::invalid_argument);
    // The exact text proves two things: the faulty call itself gave MV_ENDED, and so did the next
    // call, which had no fault of its own.
    EXPECT_EQ(std::string(log.text), "the fault ended it, then a line ended at once");
    EXPECT_EQ(rig.caller_bytes().find("Still here"), std::string::npos);
    // Unlike the ends above, a fault gives the caller no farewell.
    EXPECT_FALSE(rig.caller_screen().shows("Thank you for using"));
  }
}

}  // namespace
