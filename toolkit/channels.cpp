// Channel #2: the one board or toolkit file open at a time.
#include "toolkit/channels.h"

#include "platform/failure.h"

namespace toolkit {

platform::File& channel2_file(Session& s) {
  if (!s.channel2) {
    throw platform::Failure(platform::failure::kBadFileMode, "no file open on channel #2");
  }
  return *s.channel2;
}

}  // namespace toolkit
