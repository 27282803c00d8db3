// Tones through the Linux speaker input device.
#include "morvane/platform/speaker_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace morvane::platform {

namespace {

bool makes_tones(int fd) {
  unsigned long sounds = 0;
  if (ioctl(fd, EVIOCGBIT(EV_SND, sizeof sounds), &sounds) < 0) return false;
  return (sounds & (1UL << SND_TONE)) != 0;
}

}  // namespace

LinuxSpeaker::~LinuxSpeaker() {
  if (fd_.valid() && sounding_) sound(0);
}

bool LinuxSpeaker::find_device() {
  looked_ = true;
  DIR* folder = opendir("/dev/input");
  if (folder == nullptr) return false;
  while (dirent* entry = readdir(folder)) {
    if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
    const std::string path = std::string("/dev/input/") + entry->d_name;
    UniqueDescriptor device(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (device.valid() && makes_tones(device.get())) {
      fd_ = std::move(device);
      break;
    }
  }
  closedir(folder);
  return fd_.valid();
}

bool LinuxSpeaker::sound(int hertz) {
  if (!fd_.valid() && (looked_ || !find_device())) return false;
  input_event tone{};
  tone.type = EV_SND;
  tone.code = SND_TONE;
  tone.value = hertz;
  if (write(fd_.get(), &tone, sizeof tone) != static_cast<ssize_t>(sizeof tone)) return false;
  sounding_ = hertz != 0;
  return true;
}

}  // namespace morvane::platform
