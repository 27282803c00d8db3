// Telnet handling for a caller who reaches the board over a telnet connection.
//
// Output: every 0xFF data byte is doubled (IAC IAC), so no text the door sends
// can be taken for a command. Input: TelnetFilter takes the caller's raw bytes
// in any pieces and gives back only the data bytes. Commands, option
// negotiation (WILL/WONT/DO/DONT + option) and sub-negotiation (SB ... IAC SE)
// are removed; IAC IAC gives one 0xFF; CR NUL and CR LF give CR (the CR is
// passed at once, the NUL or LF that follows it is dropped); a lone NUL, the
// telnet no-operation, is dropped. A sub-negotiation longer than
// kSubnegotiationLimit bytes is abandoned and the filter goes back to data.
//
// Negotiation answers follow the "only answer a change" rule: a request for
// an option we do not do is refused once per request (DO x -> WONT x, WILL x
// -> DONT x); a request that matches the state already in force gets no
// answer. So an end that keeps to the rule too, and waits for each answer
// before asking again, never loops with us; one that sends contradicting
// requests without waiting can keep an end like ours answering for as long
// as it goes on. We do ECHO, SUPPRESS-GO-AHEAD and BINARY on our side and
// accept SUPPRESS-GO-AHEAD and BINARY from the caller. At open the line
// offers WILL ECHO and WILL SUPPRESS-GO-AHEAD (offers()), which puts the
// caller's client into character-at-a-time mode without local echo: the
// door echoes what the caller types itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "morvane/platform/bytes.h"

namespace morvane::platform {

namespace telnet {
inline constexpr std::uint8_t kSe = 240;  // end of sub-negotiation
inline constexpr std::uint8_t kNop = 241;
inline constexpr std::uint8_t kGa = 249;  // go ahead, the last two-byte command
inline constexpr std::uint8_t kSb = 250;  // start of sub-negotiation
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kIac = 255;  // interpret as command

inline constexpr std::uint8_t kOptionBinary = 0;
inline constexpr std::uint8_t kOptionEcho = 1;
inline constexpr std::uint8_t kOptionSuppressGoAhead = 3;

inline constexpr std::size_t kSubnegotiationLimit = 512;
}  // namespace telnet

// The door's bytes for a telnet caller: each 0xFF doubled.
Bytes telnet_escape(BytesView data);

class TelnetFilter {
 public:
  TelnetFilter() { reset(); }

  // The data bytes among `raw`; commands are acted on or dropped.
  Bytes receive(BytesView raw);
  // Answers to the caller's negotiation since the last call, to be sent as
  // they are (they are commands, not data: not escaped again).
  Bytes take_answers();
  // The offers sent when the line opens; the options offered count as
  // asked for, so the caller's agreement is not answered again.
  Bytes offers();
  // Back to the start: data state, every option off, no answers pending.
  void reset();

  // The states of the input machine, named for what the last bytes were.
  enum class State : std::uint8_t {
    kData,                   // plain data
    kAfterCarriageReturn,    // a CR was passed; a NUL or LF right after it is dropped
    kCommand,                // after IAC
    kOption,                 // after IAC WILL/WONT/DO/DONT, waiting for the option byte
    kSubnegotiation,         // inside SB ..., dropped
    kSubnegotiationCommand,  // after IAC inside SB: SE ends it, IAC is a data 255 in it
  };
  State state() const { return state_; }

 private:
  // Where an option stands on one side of the connection.
  enum class OptionState : std::uint8_t { kOff, kOn, kAsked };

  void negotiate(std::uint8_t verb, std::uint8_t option);
  void answer(std::uint8_t verb, std::uint8_t option);

  State state_ = State::kData;
  std::uint8_t verb_ = 0;
  std::size_t subnegotiation_length_ = 0;
  std::array<OptionState, 256> ours_{};    // options this end performs
  std::array<OptionState, 256> theirs_{};  // options the caller's end performs
  Bytes answers_;
};

}  // namespace morvane::platform
