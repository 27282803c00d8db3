// Fuzzes the key decoder with bytes typed in bursts, time passing between.
//
// Input: a run of bursts, each one header byte and then up to 15 bytes: the
// low four bits of the header are the burst's length, the high four the time
// before it in steps of 8 ms (0 to 120 ms, either side of the Esc time-out).
// One decoder gets each burst whole and is read after every burst; a second
// gets the same bursts a byte at a time and is read only at the end. Both
// must give the same keys: only the time between bytes matters.
//
// Every key is well formed: a 0 is followed by the scan code of a key the
// decoder knows, and an ordinary key is never NUL, LF or DEL (those become
// nothing, Enter and Backspace). Once the time-out has passed after the last
// burst, nothing is pending.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "morvane/platform/clock.h"
#include "morvane/platform/keyboard/key_decoder.h"
#include "morvane/testing/fake_clock.h"

namespace {

const std::set<int>& known_scan_codes() {
  static const std::set<int> codes = [] {
    std::set<int> all;
    for (int code = 59; code <= 68; ++code) all.insert(code);  // F1-F10
    for (int code : {71, 72, 73, 75, 77, 79, 80, 81}) all.insert(code);
    for (int code = 16; code <= 25; ++code) all.insert(code);  // Alt Q to P
    for (int code = 30; code <= 38; ++code) all.insert(code);  // Alt A to L
    for (int code = 44; code <= 50; ++code) all.insert(code);  // Alt Z to M
    return all;
  }();
  return codes;
}

std::string take(morvane::platform::KeyDecoder& decoder) {
  std::string keys;
  while (decoder.key_waiting()) keys.push_back(static_cast<char>(decoder.read_byte()));
  return keys;
}

void check_pending(morvane::platform::KeyDecoder& decoder) {
  const int left = decoder.ms_until_escape_timeout();
  if (left < -1 || left > morvane::platform::KeyDecoder::kEscapeTimeoutMs) std::abort();
}

void check_keys(const std::string& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(keys[i]);
    if (byte == 0) {
      if (++i == keys.size()) std::abort();
      if (known_scan_codes().count(static_cast<std::uint8_t>(keys[i])) == 0) std::abort();
    } else if (byte == '\n' || byte == 0x7F) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  morvane::testing::FakeClock whole_clock;
  morvane::testing::FakeClock bytes_clock;
  morvane::platform::KeyDecoder whole(whole_clock);
  morvane::platform::KeyDecoder bytewise(bytes_clock);
  std::string whole_keys;

  std::size_t at = 0;
  while (at < input.size()) {
    const auto header = static_cast<std::uint8_t>(input[at++]);
    const std::string_view burst = input.substr(at, header & 0x0F);
    at += burst.size();
    const int gap_ms = (header >> 4) * 8;
    whole_clock.advance_ms(gap_ms);
    bytes_clock.advance_ms(gap_ms);

    whole.feed(burst);
    whole_keys += take(whole);
    check_pending(whole);
    for (std::size_t i = 0; i < burst.size(); ++i) bytewise.feed(burst.substr(i, 1));
    check_pending(bytewise);
  }
  whole_clock.advance_ms(morvane::platform::KeyDecoder::kEscapeTimeoutMs);
  bytes_clock.advance_ms(morvane::platform::KeyDecoder::kEscapeTimeoutMs);
  whole_keys += take(whole);
  const std::string bytewise_keys = take(bytewise);

  if (whole_keys != bytewise_keys) std::abort();
  check_keys(whole_keys);
  if (whole.ms_until_escape_timeout() != -1 || bytewise.ms_until_escape_timeout() != -1)
    std::abort();
  return 0;
}
