// System primitives: command tail, find-first, exit, time of day, output.
#pragma once

#include <cstdint>

#include "morvane/platform/bytes.h"
#include "morvane/platform/clock.h"
#include "morvane/platform/console/video.h"
#include "morvane/platform/files/files.h"
#include "morvane/platform/process/process.h"

namespace morvane::prim {

// Copies the command tail without its leading blanks into the first
// characters of `buffer` and returns the count; -1 (nothing copied) when the
// tail is empty or longer than the buffer; 0 for a tail of blanks only.
int COMMAND_TAIL(platform::Process& process, Bytes& buffer);
// 0 when an ordinary file matches `name` (which may end in a NUL), else -1.
int FILE_EXISTS(platform::FileSystem& files, const Bytes& name);
// Sets the standard underline cursor (11-12 on mode 7, else 6-7) and ends the
// program with the low 8 bits of `code`. Does not return.
[[noreturn]] void EXIT_CODE(platform::VirtualScreen& screen, int code);
// The time of day in whole seconds; total = h x 3600 + m x 60 + s.
void GET_TIME(platform::Clock& clock, int& hour, int& minute, int& second, std::int32_t& total);
// Writes `text` to standard output, in order.
void DOS_PRINT(platform::Process& process, const Bytes& text);

}  // namespace morvane::prim
