// Fuzzes the USERS reader. Input: two bytes of the user record number (as
// PCBOARD.SYS holds it), one byte whose lowest bit makes the board a network
// board, then the USERS file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/board_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int record = static_cast<std::int16_t>(data[0] | data[1] << 8);
  const bool network = (data[2] & 1) != 0;
  morvane::fuzzing::run_start_up("USERS",
                                 std::string(reinterpret_cast<const char*>(data + 3), size - 3),
                                 [&](morvane::testing::Board& board) {
                                   board.drop.user_record = record;
                                   if (network) board.data.item(90) = "-1";
                                 });
  return 0;
}
