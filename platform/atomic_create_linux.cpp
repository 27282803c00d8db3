// Creating a file complete in one step on Linux: temporary, then link(2); an
// exclusive create under the whole-file lock where links are refused.
#include "morvane/platform/atomic_create_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>

#include "morvane/platform/descriptor_linux.h"
#include "morvane/platform/dos_names_linux.h"
#include "morvane/platform/failure.h"
#include "morvane/platform/record_locks_linux.h"
#include "morvane/platform/write_all_linux.h"

namespace platform {
namespace {

constexpr std::string_view kTemporaryPrefix = ".morvane-";
constexpr std::string_view kTemporarySuffix = ".tmp";
// A temporary lives for the moment between its two steps; one an hour old
// was left by a run killed in between (an hour leaves room for the clocks of
// machines that share the folder to disagree).
constexpr time_t kStrayAfterSeconds = 3600;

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

bool is_temporary_name(const std::string& name) {
  return name.size() > kTemporaryPrefix.size() + kTemporarySuffix.size() &&
         name.starts_with(kTemporaryPrefix) && name.ends_with(kTemporarySuffix);
}

// Removes the temporaries of runs that were killed between the two steps.
void remove_stray_temporaries(const std::string& folder) {
  const time_t now = ::time(nullptr);
  for (const std::string& entry : folder_entries(folder)) {
    if (!is_temporary_name(entry)) continue;
    const std::string path = join(folder, entry);
    struct stat status;
    if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        now - status.st_mtime > kStrayAfterSeconds)
      (void)::unlink(path.c_str());  // another node's sweep may have taken it first
  }
}

// Writes `contents` to the new file `written` and closes it, looking at what
// the close says (a network file system may tell of a lost write only
// then); on a failure the half-written file is removed, as far as it can be,
// and the failure reported for `path`.
void write_and_close(UniqueDescriptor descriptor, BytesView contents, const std::string& written,
                     const std::string& path) {
  int error_number = write_all(descriptor.get(), contents) ? 0 : errno;
  if (::close(descriptor.release()) != 0 && error_number == 0) error_number = errno;
  if (error_number != 0) {
    (void)::unlink(written.c_str());  // the failure below is the one to report
    fail_on(error_number, path);
  }
}

// The create where hard links are refused (a FAT or SMB share): the name is
// taken with O_EXCL, which one creator alone gets, and written under the
// whole-file write lock, so a reader that comes between the two steps either
// waits on the lock or finds the file short, which it takes for a lock
// conflict. A lock the file system cannot give is done without.
bool create_in_place(const std::string& path, BytesView contents) {
  UniqueDescriptor descriptor;
  do {
    descriptor.reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  } while (!descriptor.valid() && errno == EINTR);
  if (!descriptor.valid() && errno == EEXIST) return false;
  if (!descriptor.valid()) fail_on(errno, path);
  try {
    set_whole_file_lock(descriptor.get(), F_WRLCK, path, true);
  } catch (const Failure&) {
    // written without the lock; readers take a short file for a conflict
  }
  // Closing the descriptor, its only one, lets go of the lock.
  write_and_close(std::move(descriptor), contents, path, path);
  return true;
}

}  // namespace

bool create_complete(const std::string& path, BytesView contents, LinkCall make_link) {
  if (path_exists(path)) return false;
  std::string folder = folder_of(path);
  remove_stray_temporaries(folder);
  // The temporary is hidden and named after this machine and process, so
  // nodes on other machines sharing the folder never pick the same one.
  static std::atomic<unsigned> counter{0};
  std::string temporary;
  UniqueDescriptor descriptor;
  for (int attempt = 0; !descriptor.valid() && attempt < 100; ++attempt) {
    temporary = join(folder, std::string(kTemporaryPrefix) + machine_name() + "-" +
                                 std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                                 std::string(kTemporarySuffix));
    descriptor.reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!descriptor.valid() && errno != EEXIST && errno != EINTR) break;
  }
  if (!descriptor.valid()) fail_on(errno, path);
  write_and_close(std::move(descriptor), contents, temporary, path);
  // link(2) is atomic even across network file systems: exactly one
  // creator gets the name. A lost reply over NFS can report a failure for a
  // link that was made; the link count of the temporary tells the truth.
  bool made = make_link(temporary.c_str(), path.c_str()) == 0;
  const int error_number = errno;
  if (!made && error_number != EEXIST) {
    struct stat status;
    made = ::stat(temporary.c_str(), &status) == 0 && status.st_nlink == 2;
  }
  // A temporary that cannot be removed now is a stray for a later sweep.
  (void)::unlink(temporary.c_str());
  if (made) return true;
  if (error_number == EEXIST) return false;
  if (error_number == EPERM || error_number == EOPNOTSUPP || error_number == ENOSYS)
    return create_in_place(path, contents);  // links refused by the file system
  fail_on(error_number, path);
}

}  // namespace platform
