// Fuzzes the PCBOARD.SYS readers: the bytes are the whole drop file, read by
// its step and written back, and for one input in thirty-two read by the whole
// start-up and written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/board_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const morvane::fuzzing::BoardFiles board = morvane::fuzzing::board_files();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  morvane::fuzzing::run_step_alone(
      board, "PCBOARD.SYS", bytes,
      [](morvane::toolkit::Session& s) {
        s.PCBSYS_S = "PCBOARD.SYS";  // the configuration file's line 1
        s.SYSREAD = 1;               // set once the board's paths are known
      },
      [](morvane::toolkit::Session& s) {
        morvane::toolkit::read_drop_file(s);
        morvane::toolkit::write_back_drop_file(s);
      });
  if (morvane::fuzzing::one_in(bytes, morvane::fuzzing::kWholeStartUp))
    morvane::fuzzing::run_start_up(board, "PCBOARD.SYS", bytes);
  return 0;
}
