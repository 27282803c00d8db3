// The door interface against the routines called the long way: for every
// call, a door that makes it and a door that sets the session variables and
// calls the routines itself send the caller the same bytes, leave the local
// screen the same and get the same result, over the same caller's typing.
#include "morvane/toolkit/door_interface.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "morvane/door.h"
#include "morvane/testing/fake_machine.h"
#include "morvane/toolkit/session_state.h"
#include "tests/support/console_rig.h"
#include "tests/support/screen_picture.h"

namespace {

using morvane::Door;
using morvane::toolkit::Session;

struct Case {
  const char* call;
  std::function<std::string(Door&)> by_the_call;  // its result, as text
  std::function<std::string(Session&)> long_way;  // the same result
  std::string typed = {};                         // by the caller, at 1 s
  bool local_caller = false;
};

// What one door saw and did.
struct Outcome {
  std::string sent;  // to the caller
  morvane::testing_support::ScreenPicture local;
  std::string result;
  int exit_code = -1;  // -1: the call returned
};

// A door on the test board just after start-up, the caller's typing on the
// timeline; `body` runs on it.
template <class Body>
Outcome run(const Case& c, Body&& body) {
  morvane::testing_support::ConsoleRig rig;
  if (!c.local_caller) rig.remote_caller();
  rig.start();
  rig.s.state().channel1.reset();
  rig.machine.dir.write("NEWS.TXT", "Line one\r\nLine two\r\n");
  rig.machine.wait.at(1, [&] { rig.machine.line.type(c.typed); });
  Outcome outcome;
  outcome.exit_code = morvane::testing::exit_code_of([&] { outcome.result = body(rig.s); });
  outcome.sent = rig.machine.line.sent();
  outcome.local = morvane::testing_support::picture(rig.machine.screen);
  return outcome;
}

std::string yes_no(bool value) {
  return value ? "true" : "false";
}

TEST(DoorInterface, EveryCallSendsWhatItsRoutinesSendTheLongWay) {
  const Case cases[] = {
      {"line",
       [](Door& door) {
         door.line("Hello", morvane::cyan);
         return std::string();
       },
       [](Session& s) {
         s.FORECOLOR = 6;
         s.OUTTEXT_S = "Hello";
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"line with a whole look",
       [](Door& door) {
         door.line("Tabbed", {.colour = morvane::red,
                              .background = morvane::blue,
                              .column = 10,
                              .bright = false,
                              .blinking = true,
                              .bell = true});
         return std::string();
       },
       [](Session& s) {
         s.FORECOLOR = 1;
         s.BACKCOLOR = 4;
         s.TABCOL = 10;
         s.BOLD = 0;
         s.BLINK = 1;
         s.BELL = 1;
         s.OUTTEXT_S = "Tabbed";
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"a cursor position set in the session, then a line",
       [](Door& door) {
         door.session().ROWPOS = 5;
         door.session().COLPOS = 10;
         door.line("Placed", morvane::white);
         return std::string();
       },
       [](Session& s) {
         s.ROWPOS = 5;
         s.COLPOS = 10;
         s.FORECOLOR = 7;
         s.OUTTEXT_S = "Placed";
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"attributes the session held, then a line: the Look has them all",
       [](Door& door) {
         door.session().BLINK = 1;
         door.session().TABCOL = 20;
         door.session().BACKCOLOR = 4;
         door.line("Plain", morvane::green);
         return std::string();
       },
       [](Session& s) {
         s.FORECOLOR = 2;
         s.OUTTEXT_S = "Plain";
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"a position and attributes set in the session, then ask: the prompt's",
       [](Door& door) {
         door.session().ROWPOS = 7;
         door.session().COLPOS = 20;
         door.session().BACKCOLOR = 4;
         door.session().BLINK = 1;
         return door.ask("Hero: ", morvane::Letters::upper, morvane::white);
       },
       [](Session& s) {
         s.ROWPOS = 7;
         s.COLPOS = 20;
         s.BACKCOLOR = 4;
         s.BLINK = 1;
         s.FORECOLOR = 7;
         s.OUTTEXT_S = "Hero: ";
         morvane::toolkit::IN_PUT(s);
         return s.ANSWER_S;
       },
       "ada\r"},
      {"an indent set in the session, then key: the prompt's",
       [](Door& door) {
         door.session().TABCOL = 10;
         return std::string(1, door.key("(Y)es or (N)o? ", "YN"));
       },
       [](Session& s) {
         s.TABCOL = 10;
         s.FORECOLOR = 3;
         s.OUTTEXT_S = "(Y)es or (N)o? ";
         morvane::toolkit::PROMPT_PUT(s);
         morvane::toolkit::IN_ANYKEY(s);
         s.FORECOLOR = 6;
         s.OUTTEXT_S = s.ANSWER_S;
         morvane::toolkit::OUT_PUT(s);
         return std::string("Y");
       },
       "y"},
      {"braces for the look: the default one, not colour 0",
       [](Door& door) {
         door.line("Braces", {});
         door.text("A piece ", {});
         door.line();
         return std::string();
       },
       [](Session& s) {
         s.OUTTEXT_S = "Braces";
         morvane::toolkit::OUT_PUT(s);
         s.OUTTEXT_S = "A piece ";
         morvane::toolkit::OUT_NOCR(s);
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"an empty line",
       [](Door& door) {
         door.line();
         return std::string();
       },
       [](Session& s) {
         s.OUTTEXT_S.clear();
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"centred",
       [](Door& door) {
         door.centred("The Middle", morvane::green);
         return std::string();
       },
       [](Session& s) {
         s.FORECOLOR = 2;
         s.CENTER = 1;
         s.OUTTEXT_S = "The Middle";
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"text pieces, then the line's end",
       [](Door& door) {
         door.text("Two ", morvane::white);
         door.text("colours", {.colour = morvane::magenta, .column = 4});
         door.line();
         return std::string();
       },
       [](Session& s) {
         s.FORECOLOR = 7;
         s.OUTTEXT_S = "Two ";
         morvane::toolkit::OUT_NOCR(s);
         s.FORECOLOR = 5;
         s.TABCOL = 4;
         s.OUTTEXT_S = "colours";
         morvane::toolkit::OUT_NOCR(s);
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"highlighted",
       [](Door& door) {
         door.highlighted("(Q)uit", {.column = 10});
         return std::string();
       },
       [](Session& s) {
         s.FORECOLOR = 3;
         s.TABCOL = 10;
         s.OUTTEXT_S = "(Q)uit";
         morvane::toolkit::PROMPT_PUT(s);
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"clear",
       [](Door& door) {
         door.line("gone");
         door.clear();
         return std::string();
       },
       [](Session& s) {
         s.OUTTEXT_S = "gone";
         morvane::toolkit::OUT_PUT(s);
         morvane::toolkit::CLEAR_SCREEN(s);
         return std::string();
       }},
      {"colours set in the session, then clear: sent again after it",
       [](Door& door) {
         door.session().FORECOLOR = 7;
         door.session().BACKCOLOR = 4;
         door.clear();
         door.line("Top left");
         return std::string();
       },
       [](Session& s) {
         s.FORECOLOR = 7;
         s.BACKCOLOR = 4;
         morvane::toolkit::CLEAR_SCREEN(s);
         s.OUTTEXT_S = "Top left";
         morvane::toolkit::OUT_PUT(s);
         return std::string();
       }},
      {"ask", [](Door& door) { return door.ask("Your name: "); },
       [](Session& s) {
         s.FORECOLOR = 3;
         s.OUTTEXT_S = "Your name: ";
         morvane::toolkit::IN_PUT(s);
         return s.ANSWER_S;
       },
       "sam\b\bue\r"},
      {"ask, braces for the letters: upper case, the default",
       [](Door& door) { return door.ask("Word: ", {}, morvane::green); },
       [](Session& s) {
         s.FORECOLOR = 2;
         s.OUTTEXT_S = "Word: ";
         morvane::toolkit::IN_PUT(s);
         return s.ANSWER_S;
       },
       "MiXed\r"},
      {"ask, in lower case", [](Door& door) { return door.ask("Word: ", morvane::Letters::lower); },
       [](Session& s) {
         s.FORECOLOR = 3;
         s.OUTTEXT_S = "Word: ";
         s.INCASE = -1;
         morvane::toolkit::IN_PUT(s);
         return s.ANSWER_S;
       },
       "MiXed\r"},
      {"ask, as typed, in another colour",
       [](Door& door) { return door.ask("Word: ", morvane::Letters::as_typed, morvane::green); },
       [](Session& s) {
         s.FORECOLOR = 2;
         s.OUTTEXT_S = "Word: ";
         s.INCASE = 0;
         morvane::toolkit::IN_PUT(s);
         return s.ANSWER_S;
       },
       "MiXed\r"},
      {"key, after keys that choose nothing",
       [](Door& door) { return std::string(1, door.key("Your choice (B,Q)? ", "BQ")); },
       [](Session& s) {
         s.FORECOLOR = 3;
         s.OUTTEXT_S = "Your choice (B,Q)? ";
         morvane::toolkit::PROMPT_PUT(s);
         for (;;) {
           morvane::toolkit::IN_ANYKEY(s);
           if (s.ANSWER_S == "B" || s.ANSWER_S == "Q") break;
           s.COLORSEQ_S.clear();
         }
         const std::string chosen = s.ANSWER_S;
         s.FORECOLOR = 6;
         s.OUTTEXT_S = chosen;
         morvane::toolkit::OUT_PUT(s);
         return chosen;
       },
       "x\r1 \x1bq"},
      {"key, its keys given in lower case: the key as IN_ANYKEY gives it",
       [](Door& door) { return std::string(1, door.key("(Y)es or (N)o? ", "yn")); },
       [](Session& s) {
         s.FORECOLOR = 3;
         s.OUTTEXT_S = "(Y)es or (N)o? ";
         morvane::toolkit::PROMPT_PUT(s);
         morvane::toolkit::IN_ANYKEY(s);
         s.FORECOLOR = 6;
         s.OUTTEXT_S = s.ANSWER_S;
         morvane::toolkit::OUT_PUT(s);
         return std::string("N");
       },
       "n"},
      {"key, letters as typed asked for in the session: still upper case",
       [](Door& door) {
         door.session().INCASE = 0;
         return std::string(1, door.key("(Y)es or (N)o? ", "Yn"));
       },
       [](Session& s) {
         s.FORECOLOR = 3;
         s.OUTTEXT_S = "(Y)es or (N)o? ";
         morvane::toolkit::PROMPT_PUT(s);
         s.INCASE = 1;
         morvane::toolkit::IN_ANYKEY(s);
         s.FORECOLOR = 6;
         s.OUTTEXT_S = s.ANSWER_S;
         morvane::toolkit::OUT_PUT(s);
         return std::string("Y");
       },
       "y"},
      {"key, Enter among the keys",
       [](Door& door) { return std::string(1, door.key("Go on? ", "\rN")); },
       [](Session& s) {
         s.FORECOLOR = 3;
         s.OUTTEXT_S = "Go on? ";
         morvane::toolkit::PROMPT_PUT(s);
         morvane::toolkit::IN_ANYKEY(s);
         s.FORECOLOR = 6;
         s.OUTTEXT_S.clear();
         morvane::toolkit::OUT_PUT(s);
         return std::string("\r");
       },
       "\r"},
      {"pause",
       [](Door& door) {
         door.pause();
         return std::string();
       },
       [](Session& s) {
         morvane::toolkit::PRESS_ANYKEY(s);
         return std::string();
       },
       "x"},
      {"more, E", [](Door& door) { return yes_no(door.more()); },
       [](Session& s) {
         morvane::toolkit::PRESS_ENTER(s);
         return yes_no(s.ANSWER_S != "E");
       },
       "e"},
      {"more, Enter", [](Door& door) { return yes_no(door.more()); },
       [](Session& s) {
         morvane::toolkit::PRESS_ENTER(s);
         return yes_no(s.ANSWER_S != "E");
       },
       "\r"},
      {"show_file", [](Door& door) { return yes_no(door.show_file("NEWS.TXT")); },
       [](Session& s) {
         morvane::toolkit::SHOW_FILE(s, "NEWS.TXT");
         return yes_no(true);
       }},
      {"show_file, missing", [](Door& door) { return yes_no(door.show_file("BULL9.TXT")); },
       [](Session& s) {
         morvane::toolkit::SHOW_FILE(s, "BULL9.TXT");
         return yes_no(false);
       },
       " "},
      {"play",
       [](Door& door) {
         door.play("T120 L8 CDE");
         return std::string();
       },
       [](Session& s) {
         s.MUSIC_S = "T120 L8 CDE";
         morvane::toolkit::PLAY_MUSIC(s);
         return std::string();
       }},
      {"play, for a local caller",
       [](Door& door) {
         door.play("MF T120 L8 CDE");
         return std::string();
       },
       [](Session& s) {
         s.MUSIC_S = "MF T120 L8 CDE";
         morvane::toolkit::PLAY_MUSIC(s);
         return std::string();
       },
       "", true},
      {"day_of_year", [](Door& door) { return std::to_string(door.day_of_year("04-01-1989")); },
       [](Session& s) {
         int day = 0;
         morvane::toolkit::DATE_DAYNUM(s, "04-01-1989", day);
         return std::to_string(day);
       }},
      {"day_of_year, malformed",
       [](Door& door) { return std::to_string(door.day_of_year("13-45-89")); },
       [](Session& s) {
         int day = 0;
         morvane::toolkit::DATE_DAYNUM(s, "13-45-89", day);
         return std::to_string(day);
       }},
      {"close", [](Door& door) -> std::string { door.close(); },
       [](Session& s) -> std::string { morvane::toolkit::DOOR_CLOSE(s); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const Outcome called = run(c, [&](Session& s) {
      Door door(s);
      return c.by_the_call(door);
    });
    const Outcome long_way = run(c, c.long_way);
    EXPECT_EQ(called.sent, long_way.sent);
    EXPECT_TRUE(called.local == long_way.local) << "the local screen";
    EXPECT_EQ(called.result, long_way.result);
    EXPECT_EQ(called.exit_code, long_way.exit_code);
  }
}

// start() is INITIALIZE after the identity: the same start-up screen, the
// same bytes, the same node lock taken on a multi-node board (and given back
// by the close). An Identity that says nothing of it takes the node lock, as
// a door that sets the variables itself and leaves NODESTATE 0.
TEST(DoorInterface, StartIsTheIdentityThenInitialize) {
  struct Started {
    std::string sent;
    morvane::testing_support::ScreenPicture local;
    bool holds_the_lock = false;
    bool gave_it_back = false;
  };
  struct Way {
    const char* what;
    std::optional<bool> one_node_at_a_time;  // none: the Identity's default
    int nodestate;                           // the long way's
  };
  const Way ways[] = {
      {"one node at a time", true, 0},
      {"any number of nodes", false, 1},
      {"the default", std::nullopt, 0},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    // (One machine at a time: each is the current folder while it lives.)
    auto start = [&](bool by_the_call) {
      morvane::testing_support::ConsoleRig rig;
      rig.remote_caller();
      rig.board.data.item(90) = "-1";  // several nodes
      rig.write_board();
      const int code = morvane::testing::exit_code_of([&] {
        if (by_the_call) {
          morvane::Identity who{.name = "Hello Door", .short_name = "HELLO", .version = "2.1"};
          if (way.one_node_at_a_time) who.one_node_at_a_time = *way.one_node_at_a_time;
          Door(rig.s).start(who);
        } else {
          rig.s.PROGNAME_S = "Hello Door";
          rig.s.PROGB_S = "HELLO";
          rig.s.PROGVER_S = "2.1";
          rig.s.NODESTATE = way.nodestate;
          morvane::toolkit::INITIALIZE(rig.s);
        }
      });
      EXPECT_EQ(code, -1) << rig.screen();
      EXPECT_NE(rig.machine.screen.row_text(24).find("Hello Door 2.1"), std::string::npos);
      Started started{rig.machine.line.sent(),
                      morvane::testing_support::picture(rig.machine.screen),
                      rig.machine.dir.exists("HELLO.NET")};
      EXPECT_EQ(morvane::testing::exit_code_of([&] { morvane::toolkit::DOOR_CLOSE(rig.s); }), 0);
      started.gave_it_back = !rig.machine.dir.exists("HELLO.NET");
      return started;
    };
    const Started called = start(true);
    const Started long_way = start(false);
    EXPECT_EQ(called.sent, long_way.sent);
    EXPECT_TRUE(called.local == long_way.local) << "the local screen";
    EXPECT_EQ(called.holds_the_lock, way.nodestate == 0);
    EXPECT_EQ(long_way.holds_the_lock, way.nodestate == 0);
    EXPECT_TRUE(called.gave_it_back);
  }
}

}  // namespace
