// Fuzzes the PCBOARD.SYS readers: the bytes are the whole drop file, read at
// start-up and again by the write-back when start-up succeeds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/board_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const morvane::fuzzing::BoardFiles board = morvane::fuzzing::board_files();
  morvane::fuzzing::run_start_up(board, "PCBOARD.SYS",
                                 std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
