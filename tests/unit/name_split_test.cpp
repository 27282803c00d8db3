/*
 * Runs NAME_SPLIT on a fresh session for each name, which goes in through ANSWER_S and comes back
 * there rebuilt, with the last name left in LASTNAME_S.
 */
#include "morvane/toolkit/name_split.h"

#include <gtest/gtest.h>

#include "morvane/testing/fake_machine.h"

namespace {

using morvane::Bytes;

TEST(NameSplit, RebuildsFirstAndLastName) {
  struct Case {
    Bytes given;
    Bytes answer;
    Bytes last;
  };
  const Case cases[] = {
      {"  JOHN    SMITH  ", "John Smith", "Smith"},
      {"MARY ANN VAN DYKE", "Mary Annvandyke", "Annvandyke"},
      {"JOHN Q PUBLIC", "John Qpublic", "Qpublic"},
      {"SYSOP", "Sysop ", ""},
      {"o'brien patrick", "O'Brien Patrick", "Patrick"},
      {"  A B C D E  ", "A B C D E", "(kept)"},  // five words: trimmed only
      {"   ", "", "(kept)"},
      {"", "", "(kept)"},
  };
  for (const Case& c : cases) {
    morvane::testing::FakeMachine machine;
    morvane::toolkit::Session s(machine.pc);
    // A marker set beforehand tells a last name left untouched from one cleared: "SYSOP" empties
    // it, while blank or five-word input keeps it.
    s.LASTNAME_S = "(kept)";
    s.ANSWER_S = c.given;
    morvane::toolkit::NAME_SPLIT(s);
    EXPECT_EQ(s.ANSWER_S, c.answer) << "'" << c.given << "'";
    EXPECT_EQ(s.LASTNAME_S, c.last) << "'" << c.given << "'";
  }
}

}  // namespace
