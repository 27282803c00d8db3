// Music: the ANSI music sequence a caller on the line receives, byte for
// byte; and for a caller at the local console the tune as the speaker
// plays it, note by note on the fake clock.
#include "morvane/toolkit/music.h"

#include <gtest/gtest.h>

#include "morvane/testing/fake_speaker.h"
#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/session_state.h"
#include "morvane/toolkit/wait.h"
#include "tests/support/console_rig.h"

namespace {

using morvane::platform::Tone;
using morvane::testing_support::ConsoleRig;

TEST(PlayMusic, ToACallerOnTheLineAsAnAnsiMusicSequence) {
  ConsoleRig rig;
  rig.remote_caller();
  rig.start();
  rig.s.MUSIC_S = "t120 l8 cdef";
  morvane::toolkit::PLAY_MUSIC(rig.s);
  EXPECT_EQ(rig.machine.line.sent(), "\x1b[MBT120 L8 CDEF\x0e\x1b[m");
  EXPECT_TRUE(rig.s.MUSIC_S.empty());
  EXPECT_TRUE(rig.machine.speaker.sounded.empty());
  EXPECT_EQ(rig.machine.screen.text().find("MBT120"), std::string::npos)
      << "nothing reaches the local screen";

  // The tune adds no colour sequence of its own: a line in the look of the
  // line before it goes out bare, one in another look with its sequence.
  rig.machine.line.clear_sent();
  morvane::toolkit::OUT_PUT(rig.s);
  rig.s.OUTTEXT_S = "after the tune";
  rig.s.FORECOLOR = morvane::toolkit::colour::kMagenta;
  morvane::toolkit::OUT_PUT(rig.s);
  EXPECT_EQ(rig.machine.line.sent(), "\r\n\x1b[0;1;35;40mafter the tune\r\n");
}

TEST(PlayMusic, ALocalCallerHearsItOnASingleNodeBoardOnly) {
  ConsoleRig multi;
  multi.board.data.item(90) = "-1";
  multi.start();
  multi.s.MUSIC_S = "cde";
  morvane::toolkit::PLAY_MUSIC(multi.s);
  EXPECT_EQ(multi.s.MUSIC_S, "cde") << "kept on a multi-node board";
  EXPECT_TRUE(multi.machine.speaker.sounded.empty());

  ConsoleRig single;
  single.start();
  single.s.MUSIC_S = "T120 L4 O3 C E";
  morvane::toolkit::PLAY_MUSIC(single.s);
  EXPECT_TRUE(single.s.MUSIC_S.empty());
  // In the background: the first note sounds, the door goes on, and the
  // wait step plays the rest at their times.
  ASSERT_EQ(single.machine.speaker.sounded.size(), 1u);
  for (int n = 0; n < 4; ++n) morvane::toolkit::wait_step(single.s);
  using S = morvane::testing::FakeSpeaker::Sounded;
  const std::vector<S> expected = {{262, 0}, {0, 438}, {330, 500}, {0, 938}};
  EXPECT_EQ(single.machine.clock.monotonic_ms(), 1000) << "the waits woke for the notes";
  EXPECT_EQ(single.machine.speaker.sounded, expected);
  EXPECT_FALSE(single.s.state().tone_sounding);
}

TEST(PlayMusic, InTheForegroundItEndsBeforePlayMusicReturnsAndNoSpeakerSkipsIt) {
  ConsoleRig rig;
  rig.start();
  rig.s.MUSIC_S = "MF T240 L8 C";
  morvane::toolkit::PLAY_MUSIC(rig.s);
  EXPECT_EQ(rig.machine.clock.monotonic_ms(), 125) << "an eighth at 240 quarters a minute";
  EXPECT_EQ(rig.machine.speaker.sounded.back().hertz, 0);

  ConsoleRig silent;
  silent.machine.speaker.present = false;
  silent.start();
  silent.s.MUSIC_S = "MF CDEFGAB";
  morvane::toolkit::PLAY_MUSIC(silent.s);
  EXPECT_EQ(silent.machine.clock.monotonic_ms(), 0) << "skipped, without an error";
  EXPECT_TRUE(silent.s.state().tune_notes.empty());
}

TEST(TuneParser, TheNotationsParts) {
  struct Case {
    const char* music;
    std::vector<Tone> tones;
  };
  // T120: a quarter note 500 ms; MN (at first) sounds 7/8 of it.
  const Case cases[] = {
      {"C", {{523, 438}, {0, 62}}},  // octave 4 at first: C above middle C
      {"O3 A", {{440, 438}, {0, 62}}},
      {"ML O3 A", {{440, 500}}},
      {"MS O3 A", {{440, 375}, {0, 125}}},
      {"ML O3 C# D- E+ F-", {{277, 500}, {277, 500}, {349, 500}, {330, 500}}},
      {"ML O3 < B > > C", {{247, 500}, {523, 500}}},
      {"ML L8 O3 A A2 A.", {{440, 250}, {440, 1000}, {440, 375}}},
      {"ML T60 O3 A A..", {{440, 1000}, {440, 1750}}},
      {"ML O3 N46 N0 P2", {{440, 500}, {0, 1500}}},
      {"T999 L0 O9 ML A", {{3520, 941}}},  // every number held to its range: T255 L1 O6
      {"XYZ ,;!", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    EXPECT_EQ(morvane::toolkit::parse_tune(c.music).tones, c.tones);
  }
  EXPECT_TRUE(morvane::toolkit::parse_tune("MF C").foreground);
  EXPECT_FALSE(morvane::toolkit::parse_tune("MF MB C").foreground);
}

}  // namespace
