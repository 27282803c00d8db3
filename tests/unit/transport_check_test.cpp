// Which hand-overs contradict the drop file's transport: a caller's socket
// where the drop file puts the caller at the local keyboard or on a serial
// line, and for the socket recipes any drop file but one whose socket the
// board passed. Everything else is taken, --stdio whatever the file says.
#include "adapter/transport_check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/board_drop_files.h"

namespace {

using Descriptor = morvane::adapter::HandOver::Descriptor;
using morvane::testing_support::changed;
using morvane::testing_support::text_file;

// Each row builds a caller from drop file lines and a pretend set of descriptors, then makes one
// call that either returns or throws. The fifteen rows differ in a single input where possible:
// COM1: with a socket on descriptor 0 is refused, and the same pair with stdio set is accepted.
TEST(TransportCheck, OnlyAHandOverThatContradictsTheDropFileIsRefused) {
  struct Case {
    const char* title;
    std::vector<std::string> drop_lines;
    bool stdio, socket_recipe;
    std::map<int, Descriptor> descriptors;  // the others are closed
    bool refused;
  };
  const auto door32 = morvane::testing_support::door32_sys_lines();  // socket 5
  const auto local = changed(door32, {{1, "0"}});
  const auto door_sys = morvane::testing_support::door_sys_lines();  // COM1:
  const Case cases[] = {
      {"local at the sysop's terminal",
       local,
       false,
       false,
       {{0, Descriptor::kTerminal}, {1, Descriptor::kTerminal}},
       false},
      {"local, a pipe on standard input", local, false, false, {{0, Descriptor::kPipe}}, false},
      {"local, the handle a socket", local, false, false, {{5, Descriptor::kSocket}}, true},
      {"local, standard output a socket",
       changed(door_sys, {{1, "COM0:"}}),
       false,
       false,
       {{0, Descriptor::kTerminal}, {1, Descriptor::kSocket}},
       true},
      {"serial on its terminal",
       changed(door32, {{1, "1"}}),
       false,
       false,
       {{5, Descriptor::kTerminal}},
       false},
      {"serial, the handle a socket",
       changed(door32, {{1, "1"}}),
       false,
       false,
       {{5, Descriptor::kSocket}},
       true},
      {"COM1: at the sysop's terminal",
       door_sys,
       false,
       false,
       {{0, Descriptor::kTerminal}},
       false},
      {"COM1:, standard input a socket", door_sys, false, false, {{0, Descriptor::kSocket}}, true},
      {"a socket, not passed, without --socket", door32, false, false, {}, false},
      {"--socket, the socket passed", door32, false, true, {{5, Descriptor::kSocket}}, false},
      {"--socket, a pipe as the socket", door32, false, true, {{5, Descriptor::kPipe}}, true},
      {"--socket, a local caller", local, false, true, {{5, Descriptor::kSocket}}, true},
      {"--socket, COM1:", door_sys, false, true, {{5, Descriptor::kSocket}}, true},
      {"--stdio, local with a socket handle",
       local,
       true,
       false,
       {{5, Descriptor::kSocket}},
       false},
      {"--stdio, COM1: on a socket", door_sys, true, false, {{0, Descriptor::kSocket}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    morvane::adapter::HandOver hand_over;
    // A number absent from the row's map answers kClosed, so an empty map stands for a door that
    // was handed nothing. The lambda holds the row by reference, which is fine because hand_over
    // ends with the same loop pass.
    hand_over.descriptor = [&](int number) {
      auto found = c.descriptors.find(number);
      return found == c.descriptors.end() ? Descriptor::kClosed : found->second;
    };
    // Parsing stays outside the try block, so an error raised while reading the file fails the
    // test and is not counted as a refusal.
    const morvane::adapter::BoardCaller caller =
        morvane::adapter::read_board_drop_file(text_file(c.drop_lines));
    morvane::adapter::LineOptions options;
    options.stdio = c.stdio;
    bool refused = false;
    try {
      morvane::adapter::refuse_contradicting_transport(caller, options, c.socket_recipe, hand_over);
    } catch (const morvane::adapter::DropFileError& error) {
      refused = true;
      EXPECT_EQ(error.line(), 1);
      EXPECT_NE(std::string(error.what()).find(": refused; "), std::string::npos) << error.what();
    }
    // This runs whether or not something was thrown, so a missing refusal shows up here as well as
    // an unwanted one.
    EXPECT_EQ(refused, c.refused);
  }
}

}  // namespace
