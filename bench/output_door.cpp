// A door for measuring line output and the text display on a real line:
//
//   output_door KRAVMSGS.CFG output FILE   every line of FILE through OUT_PUT
//   output_door KRAVMSGS.CFG show FILE     FILE through SHOW_FILE, paged
//
// run in a board's folder, the caller on COM1 (MORVANE_COM1). The door takes
// the board's configuration file as any door does; the two words after it
// choose what to measure. It writes the wall-clock seconds and the CPU
// seconds of the measured part to OUTPUT.TIM in its folder, one line
// "wall cpu", and then closes as every door does. bench/run.sh
// (bench/output_rows.py) starts it and reads its output as fast as it can.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "morvane/toolkit/door_interface.h"
#include "morvane/toolkit/door_main_linux.h"
#include "morvane/toolkit/output.h"
#include "morvane/toolkit/text_display.h"

namespace {

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Word n (from 1) of the blank-separated words, or empty.
morvane::Bytes word(const morvane::Bytes& words, int n) {
  int at = 0;
  std::size_t i = 0;
  while (i < words.size()) {
    while (i < words.size() && words[i] == ' ') ++i;
    std::size_t start = i;
    while (i < words.size() && words[i] != ' ') ++i;
    if (i > start && ++at == n) return words.substr(start, i - start);
  }
  return {};
}

void bench(morvane::Door& door) {
  morvane::toolkit::Session& s = door.session();
  const morvane::Bytes mode = word(s.DOORPARMS_S, 1);
  const morvane::Bytes file = word(s.DOORPARMS_S, 2);

  const auto wall_start = std::chrono::steady_clock::now();
  const double cpu_start = cpu_seconds();
  if (mode == "output" || mode == "OUTPUT") {
    std::ifstream in(file, std::ios::binary);
    std::string text;
    while (std::getline(in, text)) {
      if (!text.empty() && text.back() == '\r') text.pop_back();
      s.OUTTEXT_S = text;
      morvane::toolkit::OUT_PUT(s);
    }
  } else {
    morvane::toolkit::SHOW_FILE(s, file);
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  const double cpu = cpu_seconds() - cpu_start;
  if (std::FILE* times = std::fopen("OUTPUT.TIM", "w")) {
    std::fprintf(times, "%.6f %.6f\n", wall, cpu);
    std::fclose(times);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return morvane::run(argc, argv,
                      {.name = "Output Bench", .short_name = "OUTBENCH", .version = "1.0"}, bench);
}
