// The telnet input machine: one table of transitions, indexed by the state and
// the class of the byte just received, and the option negotiation behind it.
#include "morvane/platform/lines/telnet.h"

namespace morvane::platform {

namespace {

using State = TelnetFilter::State;

// What a received byte is to the machine.
enum class ByteClass : std::uint8_t {
  kPlain,
  kNul,
  kLineFeed,
  kCarriageReturn,
  kSubnegotiationEnd,    // SE
  kOtherCommand,         // NOP to GA: two-byte commands without an argument
  kSubnegotiationBegin,  // SB
  kVerb,                 // WILL, WONT, DO, DONT
  kIac,
};
inline constexpr int kByteClasses = 9;
inline constexpr int kStates = 6;

ByteClass class_of(std::uint8_t byte) {
  switch (byte) {
    case 0x00: return ByteClass::kNul;
    case 0x0A: return ByteClass::kLineFeed;
    case 0x0D: return ByteClass::kCarriageReturn;
    case telnet::kSe: return ByteClass::kSubnegotiationEnd;
    case telnet::kSb: return ByteClass::kSubnegotiationBegin;
    case telnet::kWill:
    case telnet::kWont:
    case telnet::kDo:
    case telnet::kDont: return ByteClass::kVerb;
    case telnet::kIac: return ByteClass::kIac;
    default:
      return byte >= telnet::kNop && byte <= telnet::kGa ? ByteClass::kOtherCommand
                                                         : ByteClass::kPlain;
  }
}

enum class Action : std::uint8_t {
  kEmit,                 // the byte is data
  kEmitIac,              // IAC IAC: one 0xFF of data
  kDrop,                 // the byte is dropped
  kKeepVerb,             // remember WILL/WONT/DO/DONT for the option byte
  kNegotiate,            // the option byte: act on verb + option
  kBeginSubnegotiation,  // SB: start counting its length
  kCountSubnegotiation,  // a byte inside SB: dropped, counted against the limit
};

struct Transition {
  Action action;
  State next;
};

constexpr Transition E(State next) {
  return {Action::kEmit, next};
}
constexpr Transition D(State next) {
  return {Action::kDrop, next};
}

constexpr State kD = State::kData;
constexpr State kCr = State::kAfterCarriageReturn;
constexpr State kCmd = State::kCommand;
constexpr State kOpt = State::kOption;
constexpr State kSub = State::kSubnegotiation;
constexpr State kSubCmd = State::kSubnegotiationCommand;

constexpr Transition kNegotiateThenData{Action::kNegotiate, kD};
constexpr Transition kKeepVerbThenOption{Action::kKeepVerb, kOpt};
constexpr Transition kBeginSub{Action::kBeginSubnegotiation, kSub};
constexpr Transition kCountSub{Action::kCountSubnegotiation, kSub};

// Columns: plain, NUL, LF, CR, SE, other command, SB, verb, IAC.
constexpr Transition kTransitions[kStates][kByteClasses] = {
    // kData
    {E(kD), D(kD), E(kD), E(kCr), E(kD), E(kD), E(kD), E(kD), D(kCmd)},
    // kAfterCarriageReturn: CR NUL and CR LF are one CR
    {E(kD), D(kD), D(kD), E(kCr), E(kD), E(kD), E(kD), E(kD), D(kCmd)},
    // kCommand: IAC IAC is data; a byte that is no command is dropped with the IAC
    {D(kD),
     D(kD),
     D(kD),
     D(kD),
     D(kD),
     D(kD),
     kBeginSub,
     kKeepVerbThenOption,
     {Action::kEmitIac, kD}},
    // kOption: whatever the byte, it names the option
    {kNegotiateThenData, kNegotiateThenData, kNegotiateThenData, kNegotiateThenData,
     kNegotiateThenData, kNegotiateThenData, kNegotiateThenData, kNegotiateThenData,
     kNegotiateThenData},
    // kSubnegotiation
    {kCountSub,
     kCountSub,
     kCountSub,
     kCountSub,
     kCountSub,
     kCountSub,
     kCountSub,
     kCountSub,
     {Action::kDrop, kSubCmd}},
    // kSubnegotiationCommand: SE ends it; a new negotiation or SB ends it too
    {kCountSub, kCountSub, kCountSub, kCountSub, D(kD), kCountSub, kBeginSub, kKeepVerbThenOption,
     kCountSub},
};

bool we_perform(std::uint8_t option) {
  return option == telnet::kOptionEcho || option == telnet::kOptionSuppressGoAhead ||
         option == telnet::kOptionBinary;
}

bool they_may_perform(std::uint8_t option) {
  return option == telnet::kOptionSuppressGoAhead || option == telnet::kOptionBinary;
}

}  // namespace

Bytes telnet_escape(BytesView data) {
  Bytes out;
  out.reserve(data.size());
  for (char c : data) {
    out.push_back(c);
    if (static_cast<std::uint8_t>(c) == telnet::kIac) out.push_back(c);
  }
  return out;
}

void TelnetFilter::reset() {
  state_ = State::kData;
  verb_ = 0;
  subnegotiation_length_ = 0;
  ours_.fill(OptionState::kOff);
  theirs_.fill(OptionState::kOff);
  answers_.clear();
}

Bytes TelnetFilter::receive(BytesView raw) {
  Bytes data;
  data.reserve(raw.size());
  for (char c : raw) {
    auto byte = static_cast<std::uint8_t>(c);
    const Transition& step =
        kTransitions[static_cast<int>(state_)][static_cast<int>(class_of(byte))];
    state_ = step.next;
    switch (step.action) {
      case Action::kEmit: data.push_back(c); break;
      case Action::kEmitIac: data.push_back(static_cast<char>(telnet::kIac)); break;
      case Action::kDrop: break;
      case Action::kKeepVerb: verb_ = byte; break;
      case Action::kNegotiate: negotiate(verb_, byte); break;
      case Action::kBeginSubnegotiation: subnegotiation_length_ = 0; break;
      case Action::kCountSubnegotiation:
        if (++subnegotiation_length_ > telnet::kSubnegotiationLimit) state_ = State::kData;
        break;
    }
  }
  return data;
}

Bytes TelnetFilter::take_answers() {
  Bytes out;
  out.swap(answers_);
  return out;
}

Bytes TelnetFilter::offers() {
  ours_[telnet::kOptionEcho] = OptionState::kAsked;
  ours_[telnet::kOptionSuppressGoAhead] = OptionState::kAsked;
  Bytes out;
  for (std::uint8_t option : {telnet::kOptionEcho, telnet::kOptionSuppressGoAhead}) {
    out.push_back(static_cast<char>(telnet::kIac));
    out.push_back(static_cast<char>(telnet::kWill));
    out.push_back(static_cast<char>(option));
  }
  return out;
}

void TelnetFilter::answer(std::uint8_t verb, std::uint8_t option) {
  answers_.push_back(static_cast<char>(telnet::kIac));
  answers_.push_back(static_cast<char>(verb));
  answers_.push_back(static_cast<char>(option));
}

// DO/DONT ask about an option on our side, WILL/WONT about one on theirs.
// An answer goes out only when the state changes or a request is refused.
void TelnetFilter::negotiate(std::uint8_t verb, std::uint8_t option) {
  const bool about_ours = verb == telnet::kDo || verb == telnet::kDont;
  const bool wants_on = verb == telnet::kDo || verb == telnet::kWill;
  OptionState& current = about_ours ? ours_[option] : theirs_[option];
  const bool allowed = about_ours ? we_perform(option) : they_may_perform(option);
  const std::uint8_t agree_on = about_ours ? telnet::kWill : telnet::kDo;
  const std::uint8_t agree_off = about_ours ? telnet::kWont : telnet::kDont;

  if (wants_on) {
    if (current == OptionState::kOn) return;
    if (current == OptionState::kAsked) {  // the answer to our own offer
      current = OptionState::kOn;
      return;
    }
    if (allowed) {
      current = OptionState::kOn;
      answer(agree_on, option);
    } else {
      answer(agree_off, option);
    }
    return;
  }
  if (current == OptionState::kOn) answer(agree_off, option);
  current = OptionState::kOff;  // an offer refused, or an option switched off
}

}  // namespace morvane::platform
