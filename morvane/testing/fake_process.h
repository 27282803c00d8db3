// The fake process: a command tail, settings and captured output.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "morvane/platform/bytes.h"
#include "morvane/platform/process/process.h"

namespace morvane::testing {

// A process for tests: a command tail, settings and captured output.
class FakeProcess : public platform::Process {
 public:
  Bytes tail;
  std::map<std::string, std::string> settings;
  Bytes standard_output;
  std::vector<std::string> standard_error;  // the texts told, one per line
  double memory = 655360;
  double string_space = 48000;

  Bytes command_tail() override { return tail; }
  std::optional<std::string> setting(const std::string& name) override {
    auto found = settings.find(name);
    if (found == settings.end()) return std::nullopt;
    return found->second;
  }
  void write_standard_output(BytesView bytes) override { standard_output.append(bytes); }
  void tell_standard_error(const std::string& text) override { standard_error.push_back(text); }
  void keep_standard_error_back(bool) override {}
  double free_memory() override { return memory; }
  double free_string_space() override { return string_space; }
};

}  // namespace morvane::testing
