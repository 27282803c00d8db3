// DOOR32.SYS and DOOR.SYS read into the caller's record: each board family's
// way of writing them, and every cut short.
#include "adapter/board_drop_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/board_drop_files.h"

namespace {

using morvane::adapter::BoardCaller;
using morvane::adapter::CallerLine;
using morvane::adapter::DropFileError;
using morvane::adapter::DropFormat;
using morvane::adapter::Graphics;
using morvane::testing_support::changed;
using morvane::testing_support::door32_sys_lines;
using morvane::testing_support::door_sys_lines;
using morvane::testing_support::first;
using morvane::testing_support::text_file;

using Lines = std::vector<std::string>;

// Expected record for the unchanged door32_sys_lines(). Fields not set here stay at BoardCaller's
// defaults and are still compared, so a reader that fills in an extra field fails the plain cases
// too.
BoardCaller door32_caller() {
  BoardCaller c;
  c.format = DropFormat::kDoor32;
  c.line = CallerLine::kTelnet;
  c.handle = 5;
  c.speed = 38400;
  c.board_software = "Example Board 2.1";
  c.node = 3;
  c.record = 7;
  c.name = "Mary Ann Smith";
  c.security = 20;
  c.minutes_left = 45;
  return c;
}

// Counterpart for door_sys_lines(): the port is given by com_number, and handle and board_software
// are left at their defaults.
BoardCaller door_sys_caller() {
  BoardCaller c;
  c.format = DropFormat::kDoorSys;
  c.line = CallerLine::kSerial;
  c.com_number = 1;
  c.speed = 38400;
  c.node = 2;
  c.record = 12;
  c.name = "JOHN Q PUBLIC";
  c.city = "Decatur, IL";
  c.security = 30;
  c.times_on = 118;
  c.minutes_left = 59;
  c.last_on = "261220";
  c.page_bell = true;
  c.error_corrected = true;
  c.sysop_name = "Sam Sysop";
  return c;
}

// One row of the tables below: lines joined with line_end make the file, and expected edits a copy
// of the format's plain record, so a row names just the fields that differ.
struct ReadCase {
  const char* title;
  Lines lines;
  std::string line_end;
  std::function<void(BoardCaller&)> expected;  // changes to the plain caller of the format
};

TEST(BoardDropFile, EachBoardFamilysWayOfWritingIt) {
  const auto none = [](BoardCaller&) {};
  const ReadCase door32_cases[] = {
      {"telnet, CR LF", door32_sys_lines(), "\r\n", none},
      {"telnet, LF", door32_sys_lines(), "\n", none},
      {"serial on descriptor 4, plain ASCII",
       changed(door32_sys_lines(), {{1, "1"}, {2, "4"}, {10, "0"}}), "\r\n",
       [](BoardCaller& c) {
         c.line = CallerLine::kSerial;
         c.handle = 4;
         c.graphics = Graphics::kPlain;
       }},
      {"local, no real name: the alias", changed(door32_sys_lines(), {{1, "0"}, {6, ""}}), "\r\n",
       [](BoardCaller& c) {
         c.line = CallerLine::kLocal;
         c.name = "mazza";
       }},
      {"blanks around numbers and names, Avatar, RIP and extended ANSI as colour",
       changed(door32_sys_lines(), {{5, " 7 "}, {6, "  Mary Ann Smith "}, {10, "4"}}), "\r\n",
       none},
      {"more lines than 11, and a Ctrl-Z", changed(door32_sys_lines(), {{11, "3\r\n\x1a junk"}}),
       "\n", none},
      {"minutes beyond 16 bits are cut", changed(door32_sys_lines(), {{9, "99999"}}), "\r\n",
       [](BoardCaller& c) { c.minutes_left = 32767; }},
  };
  const ReadCase door_sys_cases[] = {
      {"52 lines, CR LF", door_sys_lines(), "\r\n", none},
      {"31 lines, LF", first(door_sys_lines(), 31), "\n",
       [](BoardCaller& c) {
         // Both values come from lines after 31, so the short form leaves them empty and false.
         c.sysop_name = "";
         c.error_corrected = false;
       }},
      {"local, lower-case codes, no last date",
       changed(door_sys_lines(),
               {{1, "com0:"}, {6, "n"}, {8, "n"}, {9, "y"}, {17, ""}, {20, "ng"}}),
       "\r\n",
       [](BoardCaller& c) {
         c.line = CallerLine::kLocal;
         c.com_number = 0;
         c.display = false;
         c.page_bell = false;
         c.alarm = true;
         c.last_on.reset();
         c.graphics = Graphics::kPlain;
       }},
      {"COM2 without its colon, 7E, a four-digit year",
       changed(door_sys_lines(), {{1, "COM2"}, {20, "7E"}, {17, "12-20-2026"}}), "\r\n",
       [](BoardCaller& c) {
         // last_on is not touched because 12-20-2026 must come out as the plain record's "261220",
         // the century dropped.
         c.com_number = 2;
         c.graphics = Graphics::kSevenBit;
       }},
      {"7 data bits, RIP", changed(door_sys_lines(), {{3, "7"}, {20, "RIP"}}), "\r\n",
       [](BoardCaller& c) { c.graphics = Graphics::kSevenBit; }},
      {"no full name: the alias", changed(door_sys_lines(), {{10, ""}}), "\r\n",
       [](BoardCaller& c) { c.name = "JQP"; }},
      {"the password line is never read, whatever it holds",
       changed(door_sys_lines(), {{14, "\x1b[2J\x07,\"'"}}), "\r\n", none},
      {"times on beyond 16 bits are cut", changed(door_sys_lines(), {{16, "40000"}}), "\r\n",
       [](BoardCaller& c) { c.times_on = 32767; }},
  };
  // A first call: what boards write for the last date called before there
  // is one is no date.
  std::vector<ReadCase> first_calls;
  // Letter case, surrounding blanks and a closing full stop make no difference, and zeros count as
  // no date with either separator or year length.
  for (const char* no_date : {"Never.", "never", " NONE ", "00/00/00", "00-00-0000"})
    first_calls.push_back({no_date, changed(door_sys_lines(), {{17, no_date}}), "\r\n",
                           [](BoardCaller& c) { c.last_on.reset(); }});
  // The arrays are copied into vectors so that all three pairs have one type, which the braced
  // list needs.
  for (const auto& [cases, plain] :
       {std::pair{std::vector<ReadCase>(std::begin(door32_cases), std::end(door32_cases)),
                  door32_caller()},
        std::pair{std::vector<ReadCase>(std::begin(door_sys_cases), std::end(door_sys_cases)),
                  door_sys_caller()},
        std::pair{first_calls, door_sys_caller()}}) {
    for (const ReadCase& c : cases) {
      SCOPED_TRACE(c.title);
      // A fresh copy for each case keeps one row's edits out of the next.
      BoardCaller expected = plain;
      c.expected(expected);
      try {
        // Compares whole records, so a failure prints no field values; the trace title tells which
        // row it was.
        EXPECT_TRUE(morvane::adapter::read_board_drop_file(text_file(c.lines, c.line_end)) ==
                    expected);
      } catch (const DropFileError& error) {
        // Catching the refusal here lets the remaining rows run.
        ADD_FAILURE() << "refused: line " << error.line() << ": " << error.what();
      }
    }
  }
}

// A drop file cut after any of its lines is refused at the first line
// missing; from 31 lines on, a DOOR.SYS is whole.
TEST(BoardDropFile, CutShortAtEveryLine) {
  // whole is the smallest line count that is accepted; length is the wording the refusal quotes in
  // brackets.
  struct Format {
    Lines lines;
    std::size_t whole;
    const char* length;
  };
  for (const Format& format : {Format{door32_sys_lines(), 11, "a DOOR32.SYS has 11 lines"},
                               Format{door_sys_lines(), 31, "a DOOR.SYS has 31 or 52 lines"}}) {
    // Starts at one line, so an empty file is not covered here.
    for (std::size_t kept = 1; kept <= format.lines.size(); ++kept) {
      const std::string file = text_file(first(format.lines, kept));
      SCOPED_TRACE(std::to_string(kept) + " lines of " + format.length);
      if (kept >= format.whole) {
        // Checks acceptance alone, not the values read; for DOOR.SYS this covers each length from
        // 31 up, such as 40, not just the two named in the message.
        EXPECT_NO_THROW(morvane::adapter::read_board_drop_file(file));
        continue;
      }
      try {
        morvane::adapter::read_board_drop_file(file);
        // Without this, a short file that was accepted would pass unnoticed, as the checks below
        // run only on a throw.
        ADD_FAILURE() << "taken";
      } catch (const DropFileError& error) {
        EXPECT_EQ(error.line(), static_cast<int>(kept) + 1);
        EXPECT_EQ(std::string(error.what()), std::string("missing (") + format.length + ")");
      }
    }
  }
}

}  // namespace
