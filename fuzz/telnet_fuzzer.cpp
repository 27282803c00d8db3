// Fuzzes the telnet filter with a caller's bytes arriving in many reads.
//
// Input: one byte whose lowest bit says whether the line made its offers as
// it opened, then a run of reads, each one length byte (0 to 63, the low six
// bits) and then that many bytes. One filter gets every read as it comes,
// with its answers taken after each; a second gets all the bytes at once.
// Both must give the same data and the same answers.
//
// The filter never lengthens what it receives, not even within one read; a
// 0xFF reaches the door only from a doubled IAC IAC; answers are whole
// three-byte negotiations; when the caller's end confirms the last answer for
// each option, nothing more is answered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>
#include <utility>

#include "morvane/platform/lines/telnet.h"

namespace {

using morvane::Bytes;
namespace telnet = morvane::platform::telnet;

std::size_t doubled_iacs(std::string_view raw) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < raw.size(); ++i) {
    if (static_cast<std::uint8_t>(raw[i]) == telnet::kIac &&
        static_cast<std::uint8_t>(raw[i + 1]) == telnet::kIac) {
      ++count;
      ++i;
    }
  }
  return count;
}

void check_answers(const Bytes& answers) {
  if (answers.size() % 3 != 0) std::abort();
  for (std::size_t i = 0; i < answers.size(); i += 3) {
    const auto verb = static_cast<std::uint8_t>(answers[i + 1]);
    if (static_cast<std::uint8_t>(answers[i]) != telnet::kIac) std::abort();
    if (verb < telnet::kWill || verb > telnet::kDont) std::abort();
  }
}

// The caller's end confirms the last answer we gave for each option (DO for
// our WILL, DONT for our WONT, WILL for our DO, WONT for our DONT): a
// confirmation of the state in force gets no answer, so negotiation with an
// end that keeps to the same rule settles there.
void check_confirmations_get_no_answer(morvane::platform::TelnetFilter& us, const Bytes& answers) {
  std::map<std::pair<std::uint8_t, std::uint8_t>, std::uint8_t> last;  // (side, option) -> verb
  for (std::size_t i = 0; i < answers.size(); i += 3) {
    const auto verb = static_cast<std::uint8_t>(answers[i + 1]);
    const bool ours = verb == telnet::kWill || verb == telnet::kWont;
    last[{ours, static_cast<std::uint8_t>(answers[i + 2])}] = verb;
  }
  Bytes confirmations;
  for (const auto& [key, verb] : last) {
    const std::uint8_t reply = verb == telnet::kWill   ? telnet::kDo
                               : verb == telnet::kWont ? telnet::kDont
                               : verb == telnet::kDo   ? telnet::kWill
                                                       : telnet::kWont;
    confirmations +=
        {static_cast<char>(telnet::kIac), static_cast<char>(reply), static_cast<char>(key.second)};
  }
  if (!us.receive(confirmations).empty()) std::abort();
  if (!us.take_answers().empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool offered = (data[0] & 1) != 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  morvane::platform::TelnetFilter in_reads;
  if (offered) in_reads.offers();
  Bytes data_in_reads;
  Bytes answers_in_reads;
  Bytes raw;

  std::size_t at = 0;
  while (at < input.size()) {
    const std::string_view read = input.substr(at + 1, static_cast<std::uint8_t>(input[at]) & 0x3F);
    at += 1 + read.size();
    raw += read;
    const Bytes got = in_reads.receive(read);
    if (got.size() > read.size()) std::abort();
    data_in_reads += got;
    answers_in_reads += in_reads.take_answers();
  }

  morvane::platform::TelnetFilter at_once;
  if (offered) at_once.offers();
  if (at_once.receive(raw) != data_in_reads) std::abort();
  if (at_once.take_answers() != answers_in_reads) std::abort();

  std::size_t iacs_out = 0;
  for (char c : data_in_reads) iacs_out += static_cast<std::uint8_t>(c) == telnet::kIac;
  if (iacs_out > doubled_iacs(raw)) std::abort();
  check_answers(answers_in_reads);
  // Only between commands do the answers read as commands again.
  const auto state = in_reads.state();
  if (state == morvane::platform::TelnetFilter::State::kData ||
      state == morvane::platform::TelnetFilter::State::kAfterCarriageReturn)
    check_confirmations_get_no_answer(in_reads, answers_in_reads);
  return 0;
}
