// Creating a file complete in one step on Linux: temporary, then link(2).
#include "platform/atomic_create_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/dos_names_linux.h"

namespace platform {
namespace {

// This machine's name, reduced to characters safe in a file name.
std::string machine_name() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "host";
  std::string safe;
  for (const char* c = name; *c != '\0'; ++c) {
    bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                 *c == '-';
    safe.push_back(plain ? *c : '_');
  }
  return safe.empty() ? "host" : safe;
}

}  // namespace

bool create_complete(const std::string& path, BytesView contents) {
  if (path_exists(path)) return false;
  std::string folder = folder_of(path);
  // The temporary is hidden and named after this machine and process, so
  // nodes on other machines sharing the folder never pick the same one.
  static std::atomic<unsigned> counter{0};
  std::string temporary;
  int descriptor = -1;
  for (int attempt = 0; descriptor < 0 && attempt < 100; ++attempt) {
    temporary = join(folder, ".morvane-" + machine_name() + "-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++) + ".tmp");
    descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (descriptor < 0) fail_on(errno, path);
  BytesView rest = contents;
  while (!rest.empty()) {
    ssize_t written = ::write(descriptor, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      int error_number = errno;
      ::close(descriptor);
      ::unlink(temporary.c_str());
      fail_on(error_number, path);
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::close(descriptor) != 0) {
    int error_number = errno;
    ::unlink(temporary.c_str());
    fail_on(error_number, path);
  }
  // link(2) is atomic even across network file systems: exactly one
  // creator gets the name. A lost reply over NFS can report a failure for a
  // link that was made; the link count of the temporary tells the truth.
  bool made = ::link(temporary.c_str(), path.c_str()) == 0;
  int error_number = errno;
  if (!made && error_number != EEXIST) {
    struct stat status;
    made = ::stat(temporary.c_str(), &status) == 0 && status.st_nlink == 2;
  }
  ::unlink(temporary.c_str());
  if (made) return true;
  if (error_number == EEXIST) return false;
  fail_on(error_number, path);
}

}  // namespace platform
