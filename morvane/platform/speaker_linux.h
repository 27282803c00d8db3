// The PC speaker on Linux: the speaker's input device, which takes tones
// as sound events (EV_SND, SND_TONE). The device is looked for at the first
// tone among /dev/input/event*, the first that says it makes tones; without
// one (or without the right to write to it) every tone is declined. The
// speaker is silenced when the program ends.
#pragma once

#include "morvane/platform/descriptor_linux.h"
#include "morvane/platform/speaker.h"

namespace morvane::platform {

class LinuxSpeaker : public Speaker {
 public:
  LinuxSpeaker() = default;
  ~LinuxSpeaker() override;
  LinuxSpeaker(const LinuxSpeaker&) = delete;
  LinuxSpeaker& operator=(const LinuxSpeaker&) = delete;

  bool sound(int hertz) override;

 private:
  bool find_device();

  UniqueDescriptor fd_;
  bool looked_ = false;
  bool sounding_ = false;
};

}  // namespace morvane::platform
