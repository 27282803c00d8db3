// The fake watch service: records what the toolkit told it.
#pragma once

#include "morvane/platform/watch.h"

namespace morvane::testing {

class FakeWatch : public platform::Watch {
 public:
  void open(int node) override { this->node = node; }
  void describe(const platform::NodeSummary& summary) override { this->summary = summary; }

  int node = -1;  // -1 until opened
  platform::NodeSummary summary;
};

}  // namespace morvane::testing
