// The board writer's PCBOARD.DAT: an item it writes is read back as the one
// item of its line, or the writer refuses it.
#include "morvane/tools/board_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(BoardWriter, RefusesALineThatWouldNotBeOneItem) {
  struct Case {
    std::string item;
    const char* refusal;  // nullptr: written as it stands
  };
  const Case cases[] = {
      {"Springfield IL", nullptr},
      {"\"Springfield, IL\"", nullptr},  // a quoted item keeps its comma
      {"  \"quoted, after blanks\"", nullptr},
      {"\"no closing quote, to the line end", nullptr},
      {"C:\\PCB\\MAIN\\", nullptr},
      {"", nullptr},
      {"Springfield, IL",
       "PCBOARD.DAT line 41 \"Springfield, IL\" holds a comma, which ends the item there and "
       "moves every later item by one (quote the line, or leave the comma out)"},
      {"\"quoted\", then more", "holds a comma"},
      {"one\r\ntwo", "PCBOARD.DAT line 41 \"one\r\ntwo\" holds a line end"},
      {"one\ntwo", "holds a line end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    morvane::tools::BoardData data = morvane::tools::sample_board_data();
    data.item(41) = c.item;
    if (c.refusal == nullptr) {
      EXPECT_EQ(data.encode(), data.encode_unchecked());
      continue;
    }
    try {
      data.encode();
      ADD_FAILURE() << "written";
    } catch (const std::invalid_argument& refused) {
      EXPECT_NE(std::string(refused.what()).find(c.refusal), std::string::npos) << refused.what();
    }
  }
}

}  // namespace
