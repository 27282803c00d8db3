// The fake watch service: records what the toolkit told it.
#pragma once

#include "morvane/platform/watch/watch.h"

namespace morvane::testing {

class FakeWatch : public platform::Watch {
 public:
  void open(int opened) override { node = opened; }
  void describe(const platform::NodeSummary& described) override { summary = described; }

  int node = -1;  // -1 until opened
  platform::NodeSummary summary;
};

}  // namespace morvane::testing
