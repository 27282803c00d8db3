// The ANSI parser of the console driver.
//
// The parser is a table per state: rows of byte ranges, each with the role
// the byte takes and the state that follows, expanded once at compile time
// into a 256-entry lookup per state.
//
// Conventions a reader would otherwise guess at:
// - Parameters beyond the 16th are ignored; numbers stop growing at 9999.
// - A byte that cannot stand inside a control sequence (a control byte, DEL
//   or a byte from 128 up) drops the unfinished sequence and is then treated
//   as ordinary text; ESC there starts a new escape.
// - A sequence with a private marker, an intermediate or a ':' is read to its
//   final byte and then ignored.
#include "morvane/platform/console/console_parser.h"

#include <algorithm>

namespace morvane::platform {

namespace {

using State = ConsoleParser::State;
using Role = ConsoleParser::Role;

struct Transition {
  std::uint8_t first;
  std::uint8_t last;
  Role role;
  State next;
};

struct Step {
  Role role = Role::Drop;
  State next = State::Ground;
};

// Ground: text and the five control bytes the driver acts on. Every other
// byte, control bytes included, shows as its code page 437 glyph.
constexpr Transition kGround[] = {
    {0x00, 0x06, Role::Print, State::Ground},   {0x07, 0x07, Role::Execute, State::Ground},  // BEL
    {0x08, 0x0A, Role::Execute, State::Ground},  // BS, HT, LF
    {0x0B, 0x0C, Role::Print, State::Ground},   {0x0D, 0x0D, Role::Execute, State::Ground},  // CR
    {0x0E, 0x1A, Role::Print, State::Ground},   {0x1B, 0x1B, Role::StartEscape, State::Escape},
    {0x1C, 0xFF, Role::Print, State::Ground},
};

// Escape: only a control sequence is known; ESC and any other byte vanish.
constexpr Transition kEscape[] = {
    {0x00, 0xFF, Role::Drop, State::Ground},
    {0x5B, 0x5B, Role::StartSequence, State::Sequence},  // '['
};

constexpr Transition kSequence[] = {
    {0x00, 0xFF, Role::Abort, State::Ground},
    {0x1B, 0x1B, Role::StartEscape, State::Escape},
    {0x20, 0x2F, Role::Mark, State::Sequence},  // intermediate bytes
    {0x30, 0x39, Role::Digit, State::Sequence},
    {0x3A, 0x3A, Role::Mark, State::Sequence},  // ':' sub-parameters: not ours
    {0x3B, 0x3B, Role::Separator, State::Sequence},
    {0x3C, 0x3F, Role::Mark, State::Sequence},  // private markers, e.g. '?'
    {0x40, 0x7E, Role::Dispatch, State::Ground},
};

// Over-long: the rest of the sequence is eaten up to its final byte.
constexpr Transition kOverlong[] = {
    {0x00, 0xFF, Role::Abort, State::Ground},
    {0x1B, 0x1B, Role::StartEscape, State::Escape},
    {0x20, 0x3F, Role::Drop, State::Overlong},
    {0x40, 0x7E, Role::Drop, State::Ground},
};

// Later rows win, so a table can open with a catch-all row.
template <std::size_t N>
constexpr std::array<Step, 256> expand(const Transition (&rows)[N]) {
  std::array<Step, 256> steps{};
  for (const Transition& row : rows) {
    for (std::size_t byte = row.first; byte <= row.last; ++byte)
      steps[byte] = Step{row.role, row.next};
  }
  return steps;
}

constexpr std::array<std::array<Step, 256>, 4> kTables = {expand(kGround), expand(kEscape),
                                                          expand(kSequence), expand(kOverlong)};

}  // namespace

void ConsoleParser::write(BytesView bytes, ConsoleActions& actions) {
  // Text between the sequences goes on as whole runs: a line of text is one
  // action, not one per character.
  // A sequence that repeats the last one dispatched (from the ground state,
  // as that one began) is dispatched again as it was, unparsed.
  const auto& ground = kTables[static_cast<std::size_t>(State::Ground)];
  const char* sequence_start = nullptr;  // the ESC of the sequence now being fed
  while (!bytes.empty()) {
    std::size_t run = 0;
    if (state_ == State::Ground) {
      while (run < bytes.size() &&
             ground[static_cast<std::uint8_t>(bytes[run])].role == Role::Print)
        ++run;
      if (run == 0 && !last_sequence_.empty() && bytes.starts_with(last_sequence_)) {
        actions.dispatch(last_final_, last_parameters_);
        bytes.remove_prefix(last_sequence_.size());
        continue;
      }
    }
    if (run > 0) {
      actions.print_run(bytes.substr(0, run));
      bytes.remove_prefix(run);
      continue;
    }
    const auto byte = static_cast<std::uint8_t>(bytes.front());
    if (byte == 0x1B) sequence_start = bytes.data();
    dispatched_ = false;
    feed(byte, actions);
    if (dispatched_ && sequence_start != nullptr) {
      last_sequence_.assign(sequence_start, bytes.data() + 1);
      last_final_ = byte;
      last_parameters_ = parameters_;
    }
    if (state_ == State::Ground) sequence_start = nullptr;
    bytes.remove_prefix(1);
  }
}

void ConsoleParser::feed(std::uint8_t byte, ConsoleActions& actions) {
  const Step step = kTables[static_cast<std::size_t>(state_)][byte];
  state_ = step.next;
  switch (step.role) {
    case Role::Print: actions.print(byte); break;
    case Role::Execute: actions.execute(byte); break;
    case Role::Drop: break;
    case Role::StartEscape: sequence_length_ = 1; break;
    case Role::StartSequence:
      parameters_.count = 0;
      current_parameter_ = SequenceParameters::kOmitted;
      parameter_seen_ = false;
      ignored_ = false;
      ++sequence_length_;
      break;
    case Role::Digit:
    case Role::Separator:
    case Role::Mark: collect(step.role, byte); break;
    case Role::Dispatch:
      if (parameter_seen_) end_parameter();
      if (!ignored_) {
        actions.dispatch(byte, parameters_);
        dispatched_ = true;
      }
      break;
    case Role::Abort:
      feed(byte, actions);  // once more, now in the ground state
      break;
  }
}

void ConsoleParser::collect(Role role, std::uint8_t byte) {
  // Room must stay for the final byte; a sequence that has none by then is
  // over-long and everything up to its final byte is eaten unseen.
  if (++sequence_length_ >= kMaxSequenceLength) {
    state_ = State::Overlong;
    return;
  }
  switch (role) {
    case Role::Digit:
      parameter_seen_ = true;
      current_parameter_ =
          std::min(kMaxParameterValue, std::max(current_parameter_, 0) * 10 + (byte - '0'));
      break;
    case Role::Separator:
      parameter_seen_ = true;
      end_parameter();
      break;
    default: ignored_ = true; break;
  }
}

void ConsoleParser::end_parameter() {
  parameters_.add(current_parameter_);
  current_parameter_ = SequenceParameters::kOmitted;
}

}  // namespace morvane::platform
