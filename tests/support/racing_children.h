// Processes of their own started at the same moment, for tests of what
// several nodes do at once (the node lock, the held files): each child runs
// the body, which reports a few bytes back through `report`; the report
// returns only once all children have reported, so that what one holds (a
// lock, in the body's scope) is held while the others look.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace morvane::testing_support {

using Report = std::function<void(const std::string& report)>;

// The report of each child, by its number from 0; a child whose body ended
// without one reports "".
std::vector<std::string> race_in_children(
    int count, const std::function<void(int child, const Report& report)>& body);

}  // namespace morvane::testing_support
