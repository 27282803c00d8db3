// Record locks on Linux.
#include "morvane/platform/files/record_locks_linux.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "morvane/platform/failure.h"
#include "morvane/platform/files/dos_names_linux.h"

namespace morvane::platform {

namespace {

// Each public call here becomes one struct flock built by this helper and passed through
// lock_call, which picks the kind of lock. Setting and clearing go through lock_range, which turns
// a conflict into false and other errors into a Failure; the query reads its answer out of the
// struct the kernel filled in.
struct flock range(short type, off_t start, off_t length) {
  struct flock request;
  std::memset(&request, 0, sizeof request);  // l_pid 0, as open-file-description locks want
  request.l_type = type;
  request.l_whence = SEEK_SET;
  request.l_start = start;
  request.l_len = length;
  return request;
}

// fcntl() with the open-file-description command, or the process-owned one
// where the kernel has none (EINVAL); repeated when a signal cuts it short.
int lock_call(int descriptor, [[maybe_unused]] int description_command, int process_command,
              struct flock& request) {
  int result;
#ifdef F_OFD_SETLK
  // F_GETLK-style commands write their answer into request, so the fallback starts from this
  // untouched copy.
  struct flock asked = request;
  do {
    result = ::fcntl(descriptor, description_command, &request);
  } while (result != 0 && errno == EINTR);
  // Any result but EINVAL is final, a conflict included; callers read errno straight after.
  if (result == 0 || errno != EINVAL) return result;
  request = asked;
  request.l_pid = 0;
#endif
  do {
    result = ::fcntl(descriptor, process_command, &request);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

void set_whole_file_lock(int descriptor, short type, const std::string& path, bool wait) {
  set_range_lock(descriptor, type, 0, 0, path, wait);
}

namespace {

// The lock set, or false when another holder conflicts (never with `wait`).
bool lock_range(int descriptor, short type, off_t start, off_t length, const std::string& path,
                bool wait) {
  struct flock request = range(type, start, length);
#ifdef F_OFD_SETLK
  const int description_command = wait ? F_OFD_SETLKW : F_OFD_SETLK;
#else
  const int description_command = 0;
#endif
  if (lock_call(descriptor, description_command, wait ? F_SETLKW : F_SETLK, request) == 0)
    return true;
  // POSIX lets a system report a conflict with either number.
  if (errno == EAGAIN || errno == EACCES) return false;
  fail_on(errno, path);
}

}  // namespace

void set_range_lock(int descriptor, short type, off_t start, off_t length, const std::string& path,
                    bool wait) {
  // With wait set, a conflict blocks inside fcntl, so this throw belongs to the non-waiting calls.
  if (!lock_range(descriptor, type, start, length, path, wait))
    throw Failure(failure::kPermissionDenied, path + ": locked by another holder");
}

bool try_range_lock(int descriptor, short type, off_t start, off_t length,
                    const std::string& path) {
  return lock_range(descriptor, type, start, length, path, false);
}

bool range_locked_by_another(int descriptor, short type, off_t start, off_t length,
                             const std::string& path) {
  // The query takes no lock, so its answer may be stale at once; take_over in held_file_linux.cpp
  // therefore still has to win the byte with try_range_lock.
  struct flock request = range(type, start, length);
#ifdef F_OFD_GETLK
  const int description_command = F_OFD_GETLK;
#else
  const int description_command = 0;
#endif
  if (lock_call(descriptor, description_command, F_GETLK, request) != 0) fail_on(errno, path);
  // The kernel sets l_type to F_UNLCK when nothing conflicts, and otherwise describes a
  // conflicting lock: asking F_WRLCK on a byte that another open file has read-locked leaves
  // F_RDLCK, hence true.
  return request.l_type != F_UNLCK;
}

}  // namespace morvane::platform
