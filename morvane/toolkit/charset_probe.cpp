// The caller's character set found by the terminal's own answer.
#include "morvane/toolkit/charset_probe.h"

#include "morvane/platform/lines/line.h"
#include "morvane/platform/lines/line_settings.h"
#include "morvane/toolkit/carrier.h"
#include "morvane/toolkit/channels.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/labels.h"
#include "morvane/toolkit/wait.h"

namespace morvane::toolkit {

namespace {

// At the start of the line, "é" as UTF-8, then the cursor-position request.
const Bytes kTestAndRequest = "\r\xc3\xa9\x1b[6n";
// The test character's cells blanked, the cursor back at the line's start.
const Bytes kErase = "\r  \r";
// A UTF-8 terminal's cursor stands in this column after the test character.
constexpr int kUtf8Column = 2;
// The most caller bytes looked through for the answer.
constexpr std::size_t kLongestLook = 256;

// The column a cursor-position report (ESC [ row ; column R) that ends
// `bytes` gives, or 0 when they end in none.
int reported_column(const Bytes& bytes) {
  const std::size_t start = bytes.rfind("\x1b[");
  if (start == Bytes::npos || bytes.back() != 'R') return 0;
  std::size_t at = start + 2;
  auto number = [&] {  // the digits from `at` on; -1 for none
    const std::size_t first = at;
    int value = 0;
    for (; at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9'; ++at)
      if (value < 10000) value = value * 10 + (bytes[at] - '0');
    return at == first ? -1 : value;
  };
  if (number() < 0 || at >= bytes.size() || bytes[at] != ';') return 0;
  ++at;
  const int column = number();
  return column > 0 && at == bytes.size() - 1 ? column : 0;
}

}  // namespace

void find_callers_character_set(Session& s) {
  if (s.LOCALMODE == 1 || s.GRAPHICS != 1) return;
  if (!platform::read_line_settings(s.pc.process).find_utf8) return;
  CARRIER_CHECK(s);
  run_step(s, label::kPortAndLock, [&] { port_write(s, kTestAndRequest); });
  const std::int64_t deadline = s.pc.clock.monotonic_ms() + kProbeWaitMs;
  Bytes seen;
  int column = 0;
  while (column == 0 && seen.size() < kLongestLook) {
    run_step(s, label::kPortAndLock, [&] {
      while (column == 0 && seen.size() < kLongestLook && s.pc.line.waiting() > 0) {
        seen.push_back(static_cast<char>(s.pc.line.read_one()));
        column = reported_column(seen);
      }
    });
    if (column != 0 || s.pc.clock.monotonic_ms() >= deadline) break;
    // The sysop's keys wait for the door's first look at the keyboard.
    wait_step(s, {.local_keys = false, .caller_input = true, .deadline_ms = deadline});
    CARRIER_CHECK(s);
  }
  run_step(s, label::kPortAndLock, [&] { port_write(s, kErase); });
  s.pc.line.set_utf8(column == kUtf8Column);
}

}  // namespace morvane::toolkit
