// Fuzzes the USERS reader. Input: two bytes of the user record number (as
// PCBOARD.SYS holds it), one byte whose lowest bit makes the board a network
// board, then the USERS file, read by its step and, for one input in thirty-two,
// by the whole start-up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/board_rig.h"
#include "morvane/toolkit/board_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // The board of one node and of a network, each made once; PCBOARD.SYS
  // made for the record number, in place.
  static morvane::fuzzing::BoardFiles one_node = morvane::fuzzing::board_files();
  static morvane::fuzzing::BoardFiles network = morvane::fuzzing::board_files(
      [](morvane::testing::Board& board) { board.data.item(90) = "-1"; });
  morvane::fuzzing::BoardFiles& board = (data[2] & 1) != 0 ? network : one_node;
  static morvane::tools::DropFile drop = morvane::tools::sample_drop_file();
  drop.user_record = static_cast<std::int16_t>(data[0] | data[1] << 8);
  board["PCBOARD.SYS"] = drop.encode();
  const std::string bytes(reinterpret_cast<const char*>(data + 3), size - 3);
  const bool on_network = (data[2] & 1) != 0;
  morvane::fuzzing::run_step_alone(
      board, "USERS", bytes,
      [&](morvane::toolkit::Session& s) {
        // What the steps before it take from PCBOARD.SYS and PCBOARD.DAT.
        s.USERREC_S = morvane::tools::integer_image(drop.user_record);
        s.USERSPATH_S = "USERS";
        s.NETTEXT_S = on_network ? "-1" : "0";
      },
      [](morvane::toolkit::Session& s) { morvane::toolkit::read_users_record(s); });
  if (morvane::fuzzing::one_in(std::string(reinterpret_cast<const char*>(data), size),
                               morvane::fuzzing::kWholeStartUp))
    morvane::fuzzing::run_start_up(board, "USERS", bytes);
  return 0;
}
