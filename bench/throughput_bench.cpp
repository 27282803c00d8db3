// Throughput of the paths every byte of a door session takes: the ANSI console
// driver into the virtual screen, the terminal mirror drawing that screen, the
// line coding towards and from the caller, the key decoder, and the prompt
// highlighter and date formatter of the primitives.
//
//   build-bench/bench/throughput_bench [--benchmark_filter=REGEX]
//
// Byte-oriented benchmarks report bytes/second; the mirror reports the time of
// one refresh and the bytes it sent per refresh ("sent").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "morvane/platform/bytes.h"
#include "morvane/platform/clock.h"
#include "morvane/platform/console/console.h"
#include "morvane/platform/console/terminal_mirror.h"
#include "morvane/platform/console/video.h"
#include "morvane/platform/keyboard/key_decoder.h"
#include "morvane/platform/lines/line_coding.h"
#include "morvane/prim/date.h"
#include "morvane/prim/highlight.h"
#include "morvane/testing/fake_clock.h"
#include "morvane/tools/pseudo_terminal.h"

namespace {

using morvane::Bytes;

const std::string kEsc = "\x1b";

std::string sgr(const std::string& parameters) {
  return kEsc + "[" + parameters + "m";
}
std::string at(int row, int column) {
  return kEsc + "[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// A typical door screen in ANSI: cleared screen, a double-lined title box in
// code page 437, a coloured menu of twelve entries with highlighted keys,
// a status line placed by cursor position, and a prompt: about 1.1 KB, the
// size of a menu screen a board sends.
Bytes door_screen() {
  Bytes out = sgr("0") + kEsc + "[2J" + at(1, 1);
  out += sgr("1;37;44") + "\xc9" + Bytes(76, '\xcd') + "\xbb" + "\r\n";
  out += "\xba" + sgr("1;33;44") +
         "           Morvane Sample Board  -  Main Menu, Node 1               " + sgr("1;37;44") +
         "        \xba\r\n";
  out += "\xc8" + Bytes(76, '\xcd') + "\xbc" + sgr("0") + "\r\n\r\n";
  const char* const entries[] = {"Bulletins",
                                 "Comment to sysop",
                                 "Download a file",
                                 "Enter a message",
                                 "File directories",
                                 "Goodbye (log off)",
                                 "Help",
                                 "Join a conference",
                                 "Read messages",
                                 "Scan messages",
                                 "Upload a file",
                                 "Who is on-line"};
  int index = 0;
  for (const char* entry : entries) {
    out += "   " + sgr("0;1;37") + "[" + sgr("0;1;36") + Bytes(1, "BCDEFGHJRSUW"[index]) +
           sgr("0;1;37") + "] " + sgr("0;32") + entry + "\r\n";
    ++index;
  }
  out += at(23, 1) + sgr("0;30;47") +
         " JOHN SMITH  \xb3 Time left: 60 min \xb3 Node 1 \xb3 14:05 " + kEsc + "[K" + sgr("0");
  out += at(21, 1) + sgr("1;33") + "Your choice (" + sgr("5;1;31") + "H=Help" + sgr("0;1;33") +
         ") ? " + sgr("0");
  return out;
}

// A screen of plain text lines, as a text file display sends it: scrolling,
// no escapes.
Bytes plain_text() {
  Bytes out;
  for (int line = 0; line < 30; ++line) {
    out += "Line " + std::to_string(line) +
           " of a bulletin: the quick brown fox jumps over the lazy dog.\r\n";
  }
  return out;
}

void BM_ConsoleDoorScreen(benchmark::State& state) {
  morvane::platform::VirtualScreen screen;
  morvane::platform::Console console(screen);
  const Bytes bytes = door_screen();
  for (auto _ : state) {
    console.write(bytes);
    benchmark::DoNotOptimize(screen.generation());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ConsoleDoorScreen);

void BM_ConsolePlainText(benchmark::State& state) {
  morvane::platform::VirtualScreen screen;
  morvane::platform::Console console(screen);
  const Bytes bytes = plain_text();
  for (auto _ : state) {
    console.write(bytes);
    benchmark::DoNotOptimize(screen.generation());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ConsolePlainText);

// Changes a few cells, as a status line clock or a typed character does.
void touch_few_cells(morvane::platform::VirtualScreen& screen, int turn) {
  const std::uint8_t digit = static_cast<std::uint8_t>('0' + turn % 10);
  screen.put(23, 58, {digit, 0x70});
  screen.put(23, 59, {static_cast<std::uint8_t>('9' - turn % 10), 0x70});
  screen.put(21, 20 + turn % 8, {'x', 0x0e});
  screen.set_cursor(21, 21 + turn % 8);
}

// Changes every cell, as a new screen does.
void touch_all_cells(morvane::platform::VirtualScreen& screen, int turn) {
  for (int row = 1; row <= morvane::platform::VirtualScreen::kRows; ++row) {
    for (int column = 1; column <= morvane::platform::VirtualScreen::kColumns; ++column) {
      const int n = row * 7 + column + turn;
      screen.put(
          row, column,
          {static_cast<std::uint8_t>('A' + n % 26), static_cast<std::uint8_t>(1 + (n / 3) % 15)});
    }
  }
}

// The painter alone, its text written to /dev/null.
void BM_PainterFewCells(benchmark::State& state) {
  morvane::platform::VirtualScreen screen;
  morvane::platform::Console console(screen);
  console.write(door_screen());
  morvane::platform::ScreenPainter painter(screen);
  const int sink = open("/dev/null", O_WRONLY);
  painter.paint(25, 80);  // the first, full drawing
  std::int64_t sent = 0;
  int turn = 0;
  for (auto _ : state) {
    touch_few_cells(screen, ++turn);
    const std::string update = painter.paint(25, 80);
    sent += static_cast<std::int64_t>(update.size());
    (void)!write(sink, update.data(), update.size());
  }
  close(sink);
  state.counters["sent"] =
      benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PainterFewCells);

void BM_PainterFullRedraw(benchmark::State& state) {
  morvane::platform::VirtualScreen screen;
  morvane::platform::Console console(screen);
  console.write(door_screen());
  morvane::platform::ScreenPainter painter(screen);
  const int sink = open("/dev/null", O_WRONLY);
  std::int64_t sent = 0;
  for (auto _ : state) {
    painter.invalidate();
    const std::string update = painter.paint(25, 80);
    sent += static_cast<std::int64_t>(update.size());
    (void)!write(sink, update.data(), update.size());
  }
  close(sink);
  state.counters["sent"] =
      benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PainterFullRedraw);

// A pseudo-terminal whose far side is read and thrown away by a thread
// sleeping in poll(), so the mirror's writes never fill the terminal's buffer.
class DrainedTerminal {
 public:
  DrainedTerminal() {
    if (!terminal_.ok() || pipe(stop_) != 0) return;
    reader_ = std::thread([this] {
      char buffer[8192];
      for (;;) {
        pollfd ready[2] = {{terminal_.controller(), POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) continue;
        if (ready[0].revents & POLLIN) {
          ssize_t count = read(terminal_.controller(), buffer, sizeof buffer);
          if (count > 0) received_ += count;
          continue;
        }
        if (ready[1].revents || (ready[0].revents & (POLLHUP | POLLERR | POLLNVAL))) return;
      }
    });
  }
  ~DrainedTerminal() {
    if (!reader_.joinable()) return;
    char done = 1;
    (void)!write(stop_[1], &done, 1);
    reader_.join();
    close(stop_[0]);
    close(stop_[1]);
  }
  bool ok() const { return reader_.joinable(); }
  int fd() const { return terminal_.terminal(); }
  std::int64_t received() const { return received_; }

 private:
  morvane::tools::PseudoTerminal terminal_;
  int stop_[2] = {-1, -1};
  std::thread reader_;
  std::atomic<std::int64_t> received_{0};
};

template <void (*Touch)(morvane::platform::VirtualScreen&, int)>
void mirror_refresh(benchmark::State& state) {
  DrainedTerminal terminal;
  if (!terminal.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  morvane::platform::VirtualScreen screen;
  morvane::platform::Console console(screen);
  console.write(door_screen());
  std::int64_t received_before = 0;
  {
    morvane::platform::TerminalMirror mirror(screen, terminal.fd());
    mirror.refresh();  // the first, full drawing
    received_before = terminal.received();
    int turn = 0;
    for (auto _ : state) {
      Touch(screen, ++turn);
      mirror.refresh();
    }
  }
  state.counters["sent"] =
      benchmark::Counter(static_cast<double>(terminal.received() - received_before),
                         benchmark::Counter::kAvgIterations);
}

// The mirror on a real terminal: a few changed cells against every cell.
void BM_MirrorRefreshFewCells(benchmark::State& state) {
  mirror_refresh<touch_few_cells>(state);
}
BENCHMARK(BM_MirrorRefreshFewCells);
void BM_MirrorRefreshAllCells(benchmark::State& state) {
  mirror_refresh<touch_all_cells>(state);
}
BENCHMARK(BM_MirrorRefreshAllCells);

// The door screen, which holds box-drawing bytes, plus a line of 0xFF bytes
// for the telnet doubling to do.
Bytes caller_bytes() {
  return door_screen() + Bytes(40, '\xff') + "\r\n";
}

void to_caller(benchmark::State& state, morvane::platform::LineCodingOptions options) {
  morvane::platform::LineCoding coding(options);
  const Bytes bytes = caller_bytes();
  for (auto _ : state) {
    Bytes wire = coding.to_caller(bytes);
    benchmark::DoNotOptimize(wire.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
void BM_LineToCallerPlain(benchmark::State& state) {
  to_caller(state, {});
}
void BM_LineToCallerTelnet(benchmark::State& state) {
  to_caller(state, {.telnet = true});
}
void BM_LineToCallerUtf8(benchmark::State& state) {
  to_caller(state, {.utf8 = true});
}
void BM_LineToCallerTelnetUtf8(benchmark::State& state) {
  to_caller(state, {.telnet = true, .utf8 = true});
}
BENCHMARK(BM_LineToCallerPlain);
BENCHMARK(BM_LineToCallerTelnet);
BENCHMARK(BM_LineToCallerUtf8);
BENCHMARK(BM_LineToCallerTelnetUtf8);

// What a caller's telnet client sends: typed text in UTF-8 with a few
// negotiation commands and CR NUL line ends.
Bytes typed_by_caller() {
  Bytes out;
  for (int i = 0; i < 20; ++i) {
    out += "Hello sysop, caf\xc3\xa9 \xe2\x94\x80 na\xc3\xafve\r";
    out += Bytes("\0", 1);
    out += "\xff\xfd\x01\xff\xfb\x03";  // DO ECHO, WILL SUPPRESS-GO-AHEAD
  }
  return out;
}

void BM_LineFromCallerTelnetUtf8(benchmark::State& state) {
  morvane::platform::LineCoding coding({.telnet = true, .utf8 = true});
  const Bytes bytes = typed_by_caller();
  for (auto _ : state) {
    Bytes data = coding.from_caller(bytes);
    benchmark::DoNotOptimize(data.data());
    Bytes answers = coding.take_answers();
    benchmark::DoNotOptimize(answers.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_LineFromCallerTelnetUtf8);

// Keys typed at the sysop's terminal: letters, Enter, Backspace, arrows,
// function keys with and without modifiers, Alt-letters and UTF-8.
Bytes typed_at_keyboard() {
  Bytes out;
  for (int i = 0; i < 10; ++i) {
    out += "hello world\r\x7f";
    out += "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOP\x1b[15~\x1b[1;5A\x1b[5;3~\x1b[[B";
    out +=
        "\x1bx\x1b"
        "c\xc3\xa9\xe2\x94\x80";
  }
  return out;
}

void BM_KeyDecoder(benchmark::State& state) {
  morvane::testing::FakeClock clock;
  morvane::platform::KeyDecoder decoder(clock);
  const Bytes bytes = typed_at_keyboard();
  std::int64_t keys = 0;
  for (auto _ : state) {
    decoder.feed(bytes);
    while (decoder.key_waiting()) {
      benchmark::DoNotOptimize(decoder.read_byte());
      ++keys;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  state.counters["keys"] =
      benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeyDecoder);

void BM_HighLight(benchmark::State& state) {
  const Bytes prompt = "(Y)es, (N)o, (Q)uit, Press <ENTER> to continue <E> to end...";
  Bytes out;
  for (auto _ : state) {
    out.clear();
    morvane::prim::HIGH_LIGHT(prompt, out, 3, 0, 0);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(prompt.size()));
}
BENCHMARK(BM_HighLight);

void BM_FormatDate(benchmark::State& state) {
  const Bytes date = "04-01-1989";
  const char letters[] = "wmdjnueos";
  int turn = 0;
  for (auto _ : state) {
    Bytes out(13, ' ');
    Bytes format(1, letters[turn++ % 9]);
    benchmark::DoNotOptimize(morvane::prim::FORMAT_DATE(date, out, format));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FormatDate);

}  // namespace

BENCHMARK_MAIN();
