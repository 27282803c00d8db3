// Feeds arbitrary bytes from a caller's line through the line coding, with
// telnet handling and UTF-8 decoding as the first byte chooses, in many
// reads in a row, as a line receives them.
//
// After the first byte comes a run of reads, each one length byte (0 to 63,
// the low six bits) and then that many bytes. One coding gets every read as
// it comes, a second gets all the bytes at once, and the door must get the
// same bytes and the caller the same answers either way. Over the whole
// stream the door never gets more bytes than came in; a single read may give
// one byte more than it took (a UTF-8 sequence held from an earlier read and
// cut short gives a '?' besides the byte that cut it). What the telnet
// filter alone lets through is checked by telnet_fuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "morvane/platform/lines/line_coding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const morvane::platform::LineCodingOptions options{(data[0] & 1) != 0, (data[0] & 2) != 0};
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  morvane::platform::LineCoding in_reads(options);
  morvane::Bytes door_in_reads;
  morvane::Bytes answers_in_reads;
  morvane::Bytes raw;
  std::size_t at = 0;
  while (at < input.size()) {
    const std::string_view read = input.substr(at + 1, static_cast<std::uint8_t>(input[at]) & 0x3F);
    at += 1 + read.size();
    raw += read;
    const morvane::Bytes got = in_reads.from_caller(read);
    if (got.size() > read.size() + 1) std::abort();
    door_in_reads += got;
    answers_in_reads += in_reads.take_answers();
  }
  if (door_in_reads.size() > raw.size()) std::abort();

  morvane::platform::LineCoding at_once(options);
  if (at_once.from_caller(raw) != door_in_reads) std::abort();
  if (at_once.take_answers() != answers_in_reads) std::abort();
  return 0;
}
