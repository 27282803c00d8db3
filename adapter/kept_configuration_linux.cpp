// Reading the configuration file already in the node's folder; see the header.
//
// The file is looked at with lstat() first, so that nothing but an ordinary
// file is ever opened (opening a device runs its driver; opening a named pipe
// waits for a writer), then opened with O_NOFOLLOW and looked at again
// through the descriptor: a file put in its place between the two looks is
// not read either.
#include "adapter/kept_configuration_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "adapter/board_drop_file.h"
#include "adapter/node_folder_linux.h"
#include "morvane/platform/descriptor_linux.h"

namespace morvane::adapter {

namespace {

[[noreturn]] void fail(const std::string& path, int error) {
  throw FolderError(path + ": " + std::strerror(error));
}

// Why a file of this kind and owner is not read, or nothing when it may be.
std::string not_read_because(const struct stat& file) {
  if (S_ISLNK(file.st_mode)) return "a symbolic link";
  if (S_ISFIFO(file.st_mode)) return "a named pipe";
  if (S_ISCHR(file.st_mode) || S_ISBLK(file.st_mode)) return "a device";
  if (S_ISSOCK(file.st_mode)) return "a socket";
  if (!S_ISREG(file.st_mode)) return "not an ordinary file";
  if (file.st_uid != geteuid() && file.st_uid != 0)
    return "owned by another account (user " + std::to_string(file.st_uid) + ")";
  if (file.st_nlink > 1) return "a file with more than one name (a hard link)";
  return "";
}

KeptLines not_read(const std::string& path, const std::string& why) {
  return {{}, path + ": " + why + "; not read, and replaced by the new configuration file"};
}

// At most kLargestConfiguration + 1 bytes of the open file.
std::string bounded_text(int fd, const std::string& path) {
  std::string text;
  char buffer[4096];
  while (text.size() <= kLargestConfiguration) {
    const std::size_t room = kLargestConfiguration + 1 - text.size();
    const ssize_t count = read(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) fail(path, errno);
    if (count == 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

}  // namespace

KeptLines door_lines_of(const std::string& path) {
  struct stat found {};
  if (lstat(path.c_str(), &found) != 0) {
    if (errno == ENOENT) return {};
    fail(path, errno);
  }
  if (S_ISDIR(found.st_mode))
    throw UnusableConfiguration(path + ": a folder stands where the configuration file goes");
  if (std::string why = not_read_because(found); !why.empty()) return not_read(path, why);

  const platform::UniqueDescriptor file(
      open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  const int fd = file.get();
  if (!file.valid()) {
    if (errno == ENOENT) return {};
    if (errno == ELOOP) return not_read(path, "a symbolic link");
    fail(path, errno);
  }
  struct stat opened {};
  if (fstat(fd, &opened) != 0) fail(path, errno);
  std::string why = not_read_because(opened);
  if (why.empty() && (opened.st_dev != found.st_dev || opened.st_ino != found.st_ino))
    why = "replaced by another file while it was looked at";
  if (!why.empty()) return not_read(path, why);

  const std::string text = bounded_text(fd, path);
  if (text.size() > kLargestConfiguration)
    throw UnusableConfiguration(path + ": larger than " +
                                std::to_string(kLargestConfiguration / 1024) +
                                " KB, far more than a door's configuration file holds");
  KeptLines kept;
  std::vector<std::string_view> all = text_lines(text);
  for (std::size_t n = 4; n < all.size(); ++n) kept.lines.emplace_back(all[n]);
  return kept;
}

}  // namespace morvane::adapter
