// Fuzzes the PCBOARD.DAT reader: the bytes are the whole file. They are read
// item by item to the end, as a comma-separated reader takes them; for one
// input in four also by start-up's step for the file, which keeps the first
// 150 items and interprets five, and for one in thirty-two by the whole
// start-up.
//
// An item never holds a line end, and there are never more items than bytes
// plus one. Item 29 names the USERS file; the seed corpus gives "USERS", the
// file beside PCBOARD.DAT in the start-up's folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/board_rig.h"
#include "fuzz/memory_files.h"
#include "morvane/platform/failure.h"
#include "morvane/toolkit/board_files.h"

namespace {

void read_every_item(const std::string& bytes) {
  morvane::fuzzing::MemoryFileSystem files;
  files.files["PCBOARD.DAT"] = bytes;
  auto file = files.open("PCBOARD.DAT",
                         {morvane::platform::FileMode::Input, morvane::platform::FileAccess::Read});
  std::size_t items = 0;
  while (!file->at_end()) {
    const morvane::Bytes item = file->read_item();
    if (item.find('\n') != morvane::Bytes::npos) std::abort();
    if (++items > bytes.size() + 1) std::abort();
  }
  try {
    file->read_item();
    std::abort();  // past the end is failure 62
  } catch (const morvane::platform::Failure& failure) {
    if (failure.number() != morvane::platform::failure::kInputPastEnd) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  read_every_item(bytes);
  // The start-up's step for the file, on a fake machine, costs a few times
  // the reading alone: one input in four.
  static const morvane::fuzzing::BoardFiles board = morvane::fuzzing::board_files();
  if (morvane::fuzzing::one_in(bytes, 4)) {
    morvane::fuzzing::run_step_alone(
        board, "PCBOARD.DAT", bytes,
        [](morvane::toolkit::Session& s) { s.PCBSYS_S = "PCBOARD.SYS"; },
        [](morvane::toolkit::Session& s) { morvane::toolkit::read_board_data(s); });
  }
  if (morvane::fuzzing::one_in(bytes, morvane::fuzzing::kWholeStartUp))
    morvane::fuzzing::run_start_up(board, "PCBOARD.DAT", bytes);
  return 0;
}
