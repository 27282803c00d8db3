// Claiming, taking over and letting go of a held file on Linux.
//
// The order of the locks keeps claimants from waiting on each other in a
// circle: a creator in place holds the holder's byte and then waits for the
// contents' write lock; a claimant that looks takes the contents' read lock
// without waiting; one that takes over waits for the contents' write lock
// while it holds nothing, then tries the holder's byte without waiting. The
// contents' locks are held only for a read or a write of a few bytes.
#include "morvane/platform/files/held_file_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "morvane/platform/failure.h"
#include "morvane/platform/files/dos_names_linux.h"
#include "morvane/platform/files/record_locks_linux.h"
#include "morvane/platform/process/signal_removals_linux.h"
#include "morvane/platform/write_all_linux.h"

namespace morvane::platform {

namespace {

using Outcome = FileClaim::Outcome;

// The most of a held file that is read: its few lines, and room to spare.
constexpr std::size_t kLongestContents = 4096;

// An open descriptor, closed when it goes unless kept.
class OpenDescriptor {
 public:
  explicit OpenDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~OpenDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  OpenDescriptor(const OpenDescriptor&) = delete;
  OpenDescriptor& operator=(const OpenDescriptor&) = delete;
  int get() const { return descriptor_; }
  int keep() { return std::exchange(descriptor_, -1); }

 private:
  int descriptor_;
};

Bytes read_contents(int descriptor, const std::string& path) {
  Bytes contents;
  char buffer[512];
  while (contents.size() < kLongestContents) {
    const ssize_t got =
        ::pread(descriptor, buffer, sizeof buffer, static_cast<off_t>(contents.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail_on(errno, path);
    if (got == 0) break;
    contents.append(buffer, static_cast<std::size_t>(got));
  }
  return contents.substr(0, kLongestContents);
}

// The taken-over file's lines made this run's, and flushed to the file server
// before the contents' lock goes (see write_contents in atomic_create_linux).
void rewrite(int descriptor, BytesView contents, const std::string& path) {
  if (::ftruncate(descriptor, 0) != 0 || ::lseek(descriptor, 0, SEEK_SET) != 0 ||
      !write_all(descriptor, contents) || ::fdatasync(descriptor) != 0)
    fail_on(errno, path);
}

bool same_file(const std::string& path, int descriptor) {
  struct stat named {};
  struct stat open {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(descriptor, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// The held file's removal armed; the signals are held by the caller.
HeldFile hold(int descriptor, const std::string& path) {
  struct stat status {};
  ::fstat(descriptor, &status);
  return {descriptor, arm_removal(path, status.st_dev, status.st_ino)};
}

// The file at `path`, open for its holder's locks: read-write where this run
// may write it, else read-only (it can look, not take over). A symbolic link
// in its place is never followed (a take-over would rewrite what it names).
int open_existing(const std::string& path, bool& writable) {
  int descriptor;
  writable = true;
  do {
    descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0 && (errno == EACCES || errno == EROFS)) {
    writable = false;
    descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  }
  if (descriptor < 0) {
    if (errno == ENOENT) return -1;
    fail_on(errno, path);
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    throw Failure(failure::kPathFileAccess, path + ": not an ordinary file");
  }
  return descriptor;
}

// Takes over the file whose holder has ended, or finds that another claimant
// was first; `file` is open read-write.
HeldFileClaim take_over(const std::string& path, BytesView contents, OpenDescriptor& file) {
  const int descriptor = file.get();
  set_range_lock(descriptor, F_WRLCK, 0, kHolderByte, path, true);
  EndSignalsHeld signals;
  if (!same_file(path, descriptor)) return {{Outcome::kGone, {}}, {}};  // removed meanwhile
  Bytes left = read_contents(descriptor, path);
  if (!try_range_lock(descriptor, F_WRLCK, kHolderByte, 1, path)) {
    // Another claimant took it over first: its contents are whole by now.
    set_range_lock(descriptor, F_UNLCK, 0, kHolderByte, path);
    return {{Outcome::kHeldElsewhere, std::move(left)}, {}};
  }
  rewrite(descriptor, contents, path);
  set_range_lock(descriptor, F_UNLCK, 0, kHolderByte, path);
  return {{Outcome::kTakenOver, std::move(left)}, hold(file.keep(), path)};
}

}  // namespace

HeldFileClaim claim_held_file(const std::string& path, BytesView contents, LinkCall make_link) {
  {
    EndSignalsHeld signals;
    const int created = create_held(path, contents, make_link);
    if (created >= 0) return {{Outcome::kCreated, {}}, hold(created, path)};
  }
  bool writable = false;
  const int descriptor = open_existing(path, writable);
  if (descriptor < 0) return {{Outcome::kGone, {}}, {}};
  OpenDescriptor file(descriptor);
  // The contents under their read lock, and whether their holder lives.
  set_range_lock(descriptor, F_RDLCK, 0, kHolderByte, path);
  Bytes now = read_contents(descriptor, path);
  const bool holder_lives = range_locked_by_another(descriptor, F_WRLCK, kHolderByte, 1, path);
  set_range_lock(descriptor, F_UNLCK, 0, kHolderByte, path);
  if (holder_lives) return {{Outcome::kHeldElsewhere, std::move(now)}, {}};
  if (!writable)
    throw Failure(failure::kPathFileAccess,
                  path + ": left by a run that has ended, and this run may not write it");
  return take_over(path, contents, file);
}

HeldFileClaim supplant_held_file(const std::string& path, BytesView contents, BytesView seen) {
  bool writable = false;
  const int descriptor = open_existing(path, writable);
  if (descriptor < 0) return {{Outcome::kGone, {}}, {}};
  OpenDescriptor file(descriptor);
  // The contents' read lock keeps the file's holder from removing it (its
  // release waits for the write lock) until the new file has its place, so
  // the name never goes to a file another node made meanwhile.
  set_range_lock(descriptor, F_RDLCK, 0, kHolderByte, path, true);
  EndSignalsHeld signals;
  Bytes now;
  if (same_file(path, descriptor)) now = read_contents(descriptor, path);
  if (!same_file(path, descriptor) || now != seen) {
    set_range_lock(descriptor, F_UNLCK, 0, kHolderByte, path);
    return {{Outcome::kGone, {}}, {}};  // gone or changed since: to be claimed again
  }
  const int replaced = replace_held(path, contents);
  set_range_lock(descriptor, F_UNLCK, 0, kHolderByte, path);
  return {{Outcome::kTakenOver, std::move(now)}, hold(replaced, path)};
}

void release_held_file(const std::string& path, const HeldFile& held) {
  EndSignalsHeld signals;
  disarm_removal(held.removal_slot);
  // Not while another run puts its own file in this one's place.
  set_range_lock(held.descriptor, F_WRLCK, 0, kHolderByte, path, true);
  int error_number = 0;
  if (same_file(path, held.descriptor) && ::unlink(path.c_str()) != 0) error_number = errno;
  ::close(held.descriptor);  // lets go of the holder's byte, after the name has gone
  if (error_number != 0) fail_on(error_number, path);
}

void abandon_held_file(const HeldFile& held) {
  disarm_removal(held.removal_slot);
  ::close(held.descriptor);
}

}  // namespace morvane::platform
