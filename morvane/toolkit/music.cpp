// PLAY_MUSIC and the ANSI music parser.
#include "morvane/toolkit/music.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "morvane/toolkit/inner.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/session_state.h"
#include "morvane/toolkit/wait.h"

namespace morvane::toolkit {

namespace {

constexpr char kShiftOut = 14;

class TuneReader {
 public:
  explicit TuneReader(const Bytes& music) : music_(music) {}

  Tune read() {
    Tune tune;
    while (at_ < music_.size()) {
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(music_[at_++])));
      switch (c) {
        case 'T': tempo_ = number(32, 255, tempo_); break;
        case 'L': length_ = number(1, 64, length_); break;
        case 'O': octave_ = number(0, 6, octave_); break;
        case '<': octave_ = std::max(0, octave_ - 1); break;
        case '>': octave_ = std::min(6, octave_ + 1); break;
        case 'N': {
          const int n = number(0, 84, 0);
          note(tune, n == 0 ? -1 : n - 1, length_);
          break;
        }
        case 'P': rest(tune, number(1, 64, length_)); break;
        case 'M': mode(tune); break;
        default:
          if (c >= 'A' && c <= 'G') letter(tune, c);
      }
    }
    return tune;
  }

 private:
  // Digits at the reading point, held to [low, high]; `otherwise` when none.
  int number(int low, int high, int otherwise) {
    if (at_ >= music_.size() || !std::isdigit(static_cast<unsigned char>(music_[at_])))
      return otherwise;
    long value = 0;
    while (at_ < music_.size() && std::isdigit(static_cast<unsigned char>(music_[at_]))) {
      value = std::min<long>(value * 10 + (music_[at_] - '0'), 100000);
      ++at_;
    }
    return static_cast<int>(std::clamp<long>(value, low, high));
  }

  double dotted(double ms) {
    double added = ms / 2;
    while (at_ < music_.size() && music_[at_] == '.') {
      ms += added;
      added /= 2;
      ++at_;
    }
    return ms;
  }

  double length_ms(int length) const { return 4 * 60000.0 / tempo_ / length; }

  void letter(Tune& tune, char c) {
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int index = octave_ * 12 + kSemitone[c - 'A'];
    if (at_ < music_.size() && (music_[at_] == '#' || music_[at_] == '+')) {
      ++index;
      ++at_;
    } else if (at_ < music_.size() && music_[at_] == '-') {
      --index;
      ++at_;
    }
    note(tune, std::clamp(index, 0, 83), number(1, 64, length_));
  }

  // A note by its index from C of octave 0 (-1 a rest).
  void note(Tune& tune, int index, int length) {
    const double ms = dotted(length_ms(length));
    if (index < 0) return add(tune, 0, ms);
    const int hertz = static_cast<int>(std::lround(440.0 * std::pow(2.0, (index - 45) / 12.0)));
    // The sound and its silence together last the note's whole time.
    const double sounding = std::round(ms * articulation_);
    add(tune, hertz, sounding);
    add(tune, 0, std::round(ms) - sounding);
  }

  void rest(Tune& tune, int length) { add(tune, 0, dotted(length_ms(length))); }

  void mode(Tune& tune) {
    if (at_ >= music_.size()) return;
    switch (std::toupper(static_cast<unsigned char>(music_[at_++]))) {
      case 'F': tune.foreground = true; break;
      case 'B': tune.foreground = false; break;
      case 'N': articulation_ = 7.0 / 8; break;
      case 'L': articulation_ = 1; break;
      case 'S': articulation_ = 3.0 / 4; break;
      default: --at_;  // not a mode: read the letter again as what it is
    }
  }

  static void add(Tune& tune, int hertz, double ms) {
    const int whole = static_cast<int>(std::lround(ms));
    if (whole <= 0) return;
    if (!tune.tones.empty() && tune.tones.back().hertz == 0 && hertz == 0)
      tune.tones.back().milliseconds += whole;  // rests run together
    else
      tune.tones.push_back({hertz, whole});
  }

  const Bytes& music_;
  std::size_t at_ = 0;
  int tempo_ = 120;
  int length_ = 4;
  int octave_ = 4;
  double articulation_ = 7.0 / 8;
};

}  // namespace

Tune parse_tune(const Bytes& music) {
  return TuneReader(music).read();
}

std::int64_t play_due_tones(Session& s) {
  const std::int64_t now = s.pc.clock.monotonic_ms();
  if (!s.state().tone_sounding || now < s.state().tone_ends_ms)
    return s.state().tone_sounding ? s.state().tone_ends_ms : platform::kNoDeadline;
  if (s.state().tune_notes.empty()) {
    if (s.state().tone_hertz != 0) s.pc.speaker.sound(0);  // the last note is over
    s.state().tone_sounding = false;
    return platform::kNoDeadline;
  }
  const platform::Tone tone = s.state().tune_notes.front();
  s.state().tune_notes.pop_front();
  if (!s.pc.speaker.sound(tone.hertz)) {
    s.state().tune_notes.clear();  // no speaker: the tune is skipped
    s.state().tone_sounding = false;
    return platform::kNoDeadline;
  }
  s.state().tone_hertz = tone.hertz;
  s.state().tone_ends_ms = now + tone.milliseconds;
  return s.state().tone_ends_ms;
}

void PLAY_MUSIC(Session& s) {
  if (s.LOCALMODE == 0) {
    for (char& c : s.MUSIC_S)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    s.MUSIC_S = s.ESC_S + "[MB" + s.MUSIC_S + kShiftOut;
    OUT_NOCR(s);
    // ESC [m also sets the caller's colours back to the terminal's own. The
    // last-built look is kept as it was: the next line carries a colour
    // sequence only when its look differs from the line before the tune.
    s.MUSIC_S = s.ESC_S + "[m";
    OUT_NOCR(s);
    return;
  }
  if (s.NETWORK == 1) return;  // a multi-node board: the tune stays where it is
  const Tune tune = parse_tune(s.MUSIC_S);
  s.MUSIC_S.clear();
  s.state().tune_notes.insert(s.state().tune_notes.end(), tune.tones.begin(), tune.tones.end());
  if (!s.state().tone_sounding) {  // a tune of its own, not one after another still playing
    s.state().tone_sounding = true;
    s.state().tone_ends_ms = s.pc.clock.monotonic_ms();
    s.state().tone_hertz = 0;
  }
  play_due_tones(s);
  if (!tune.foreground) return;
  while (s.state().tone_sounding || !s.state().tune_notes.empty()) {
    // The keys wait for whoever reads them next; only the notes wake this.
    wait_step(s, {.local_keys = false});
  }
}

}  // namespace morvane::toolkit
