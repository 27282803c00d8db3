// Creating a held file complete in one step on Linux: temporary, holder's
// lock, then link(2); an exclusive create, then the locks, where links are
// refused.
#include "morvane/platform/files/atomic_create_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

#include "morvane/platform/descriptor_linux.h"
#include "morvane/platform/failure.h"
#include "morvane/platform/files/dos_names_linux.h"
#include "morvane/platform/files/record_locks_linux.h"
#include "morvane/platform/write_all_linux.h"

namespace morvane::platform {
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

// A file this create made, open: closed and removed again when it goes,
// unless kept (the holder's now) or let go of (another's now).
class NewFile {
 public:
  NewFile(UniqueDescriptor descriptor, std::string path)
      : descriptor_(std::move(descriptor)), path_(std::move(path)) {}
  ~NewFile() {
    if (descriptor_.valid()) (void)::unlink(path_.c_str());  // the descriptor closes itself
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int descriptor() const { return descriptor_.get(); }
  int keep() { return descriptor_.release(); }
  void let_go() { descriptor_.reset(); }

 private:
  UniqueDescriptor descriptor_;
  std::string path_;
};

// Writes `contents` to the new file and makes them the file server's before
// anyone else may read them: the file stays open for its holder, so no close
// tells of a lost write, and a network file system shows another machine
// what this one wrote only once it is flushed. A failure is reported for
// `path`.
void write_contents(const NewFile& file, BytesView contents, const std::string& path) {
  if (!write_all(file.descriptor(), contents) || ::fdatasync(file.descriptor()) != 0)
    fail_on(errno, path);
}

// The create where hard links are refused (a FAT or SMB share): the name is
// taken with O_EXCL, which one creator alone gets, its holder's byte locked,
// and the contents written under the contents' lock, which waits for a
// reader that has them for a moment. A claimant that came between the create
// and the holder's lock holds the file now: it is given up to it.
int create_in_place(const std::string& path, BytesView contents) {
  UniqueDescriptor opened;
  do {
    opened.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  } while (!opened.valid() && errno == EINTR);
  if (!opened.valid() && errno == EEXIST) return -1;
  if (!opened.valid()) fail_on(errno, path);
  const int descriptor = opened.get();
  NewFile file(std::move(opened), path);
  if (!try_range_lock(descriptor, F_WRLCK, kHolderByte, 1, path)) {
    file.let_go();  // taken over already: the file is the claimant's
    return -1;
  }
  set_range_lock(descriptor, F_WRLCK, 0, kHolderByte, path, true);
  write_contents(file, contents, path);
  set_range_lock(descriptor, F_UNLCK, 0, kHolderByte, path);
  return file.keep();
}

// A new temporary in the folder of `path`, its name in `temporary`; strays
// of killed runs swept first. It is hidden and named after this machine and
// process, so nodes on other machines sharing the folder never pick the same
// one. A failure is reported for `path`.
UniqueDescriptor open_temporary(const std::string& path, std::string& temporary) {
  const std::string folder = folder_of(path);
  remove_stray_temporaries(folder);
  static std::atomic<unsigned> counter{0};
  UniqueDescriptor opened;
  for (int attempt = 0; !opened.valid() && attempt < 100; ++attempt) {
    temporary = join(folder, std::string(kTemporaryPrefix) + machine_name() + "-" +
                                 std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                                 std::string(kTemporarySuffix));
    opened.reset(::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!opened.valid() && errno != EEXIST && errno != EINTR) break;
  }
  if (!opened.valid()) fail_on(errno, path);
  return opened;
}

}  // namespace

int create_held(const std::string& path, BytesView contents, LinkCall make_link) {
  if (path_exists(path)) return -1;
  std::string temporary;
  UniqueDescriptor opened = open_temporary(path, temporary);
  NewFile file(std::move(opened), temporary);
  const int descriptor = file.descriptor();
  set_range_lock(descriptor, F_WRLCK, kHolderByte, 1, path);  // the temporary is this run's alone
  write_contents(file, contents, path);
  // link(2) is atomic even across network file systems: exactly one
  // creator gets the name. A lost reply over NFS can report a failure for a
  // link that was made; the link count of the temporary tells the truth.
  bool made = make_link(temporary.c_str(), path.c_str()) == 0;
  const int error_number = errno;
  if (!made && error_number != EEXIST) {
    struct stat status;
    made = ::fstat(descriptor, &status) == 0 && status.st_nlink == 2;
  }
  if (made) {
    // The name holds the file now; a temporary name that cannot be removed
    // is a stray for a later sweep.
    (void)::unlink(temporary.c_str());
    return file.keep();
  }
  if (error_number == EEXIST) return -1;
  if (error_number == EPERM || error_number == EOPNOTSUPP || error_number == ENOSYS)
    return create_in_place(path, contents);  // links refused by the file system
  fail_on(error_number, path);
}

int replace_held(const std::string& path, BytesView contents) {
  std::string temporary;
  UniqueDescriptor opened = open_temporary(path, temporary);
  NewFile file(std::move(opened), temporary);
  const int descriptor = file.descriptor();
  set_range_lock(descriptor, F_WRLCK, kHolderByte, 1, path);
  write_contents(file, contents, path);
  // rename(2) is atomic even across network file systems: the name holds
  // the old file or the new one, never neither. A lost reply over NFS can
  // report a failure for a rename that was made; the name tells the truth.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error_number = errno;
    struct stat named {};
    struct stat open {};
    if (::lstat(path.c_str(), &named) != 0 || ::fstat(descriptor, &open) != 0 ||
        named.st_dev != open.st_dev || named.st_ino != open.st_ino)
      fail_on(error_number, path);
  }
  return file.keep();
}

}  // namespace morvane::platform
