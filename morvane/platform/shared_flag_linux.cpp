// The tracking flag on Linux: a one-byte POSIX shared-memory object, or a
// one-byte file when MORVANE_FLAG names a file path.
//
// The shared-memory object lives on tmpfs (/dev/shm), so every program on the
// machine that opens the same name sees the same byte, the byte outlives each
// run, and a restart clears it, as the PC's low-memory byte does. Every access
// to the byte goes through std::atomic_ref on the shared mapping, so
// set_if_clear() is one compare-and-exchange across processes.
//
// The file form serves boards whose nodes run on several machines over one
// shared folder. Each access holds a whole-file POSIX record lock (an
// open-file-description lock, which network file systems carry between
// machines and which makes their clients see the other machines' writes):
// shared for a read, exclusive for a write and for the look-and-set of
// set_if_clear(), so that too is one atomic step for every machine. The
// lock is waited for; it is held only for the one read or write. A file keeps
// its byte across restarts of the machines.
//
// Whoever creates the flag creates it with the access mode asked for, exactly:
// the umask is set aside for that one call (the programs that open the flag
// run a single thread), since a flag that another node's account cannot
// write shuts the door for that node. The byte starts at 0, off.
//
// A file flag is one the utility may write: opened without following a
// symbolic link (a link to a password file's copy had its byte 0
// overwritten), then looked at before a byte of it is read: an ordinary
// file of at most one byte with one name, this account's or root's.
//
// Any step that fails raises failure 90, the shared tracking flag cannot be
// reached; the detail names the step, the flag and the system error.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "morvane/platform/descriptor_linux.h"
#include "morvane/platform/failure.h"
#include "morvane/platform/shared_flag.h"

namespace morvane::platform {

namespace {

using FlagByte = std::atomic_ref<std::uint8_t>;
// A lock-free atomic works on the byte itself, which is what other processes
// see; a lock would live in this process only.
static_assert(FlagByte::is_always_lock_free);

[[noreturn]] void unreachable_flag(const std::string& step, const std::string& name, int error) {
  throw Failure(failure::kSharedMemory, step + " " + name + ": " + std::strerror(error));
}

// The access mode of MORVANE_FLAG_MODE: octal digits only, 0600 to 0777 (the
// creator itself must be able to read and write it, and a flag has no use
// for the set-id and sticky bits).
unsigned flag_mode(const std::string& setting) {
  if (setting.empty()) return kDefaultFlagMode;
  unsigned mode = 0;
  bool octal = setting.size() <= 4;
  for (char c : setting) {
    if (c < '0' || c > '7') octal = false;
    mode = mode * 8 + static_cast<unsigned>(c - '0');
  }
  if (!octal || mode > 0777 || (mode & 0600) != 0600)
    throw Failure(failure::kSharedMemory,
                  "MORVANE_FLAG_MODE=" + setting + ": not an octal mode from 0600 to 0777");
  return mode;
}

// Opens the flag read-write, creating it with exactly `mode` when it is not
// there; -1 with errno when it cannot. `open_flag` is shm_open or open.
int open_or_create(const std::function<int(int flags, mode_t mode)>& open_flag, unsigned mode) {
  int fd = open_flag(O_RDWR | O_CLOEXEC, 0);
  if (fd < 0 && errno == ENOENT) {
    mode_t umask_before = umask(0);
    fd = open_flag(O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    int error = errno;
    umask(umask_before);
    errno = error;
    // Another node created it in the meantime.
    if (fd < 0 && errno == EEXIST) fd = open_flag(O_RDWR | O_CLOEXEC, 0);
  }
  return fd;
}

// The shared-memory objects' folder: a name's object is the file of that
// name there.
constexpr const char* kSharedMemoryFolder = "/dev/shm";

// A shared-memory flag this account may not open: when another account has
// made it, anyone may have, before the board's nodes did; say so, and what
// to set instead.
[[noreturn]] void refused_memory_flag(const std::string& name, int error) {
  struct stat status {};
  if ((error == EACCES || error == EPERM) &&
      stat((kSharedMemoryFolder + name).c_str(), &status) == 0 && status.st_uid != geteuid())
    throw Failure(failure::kSharedMemory,
                  name + ": the shared-memory flag is taken by another account (uid " +
                      std::to_string(status.st_uid) +
                      "), which may be anyone's; set MORVANE_FLAG to a file in a folder the "
                      "board owns (for example /srv/bbs/KRAVFLAG.DAT)");
  unreachable_flag("open", name, error);
}

class MemoryFlag : public SharedFlag {
 public:
  explicit MemoryFlag(std::uint8_t* byte) : byte_(byte) {}
  ~MemoryFlag() override { munmap(byte_, 1); }
  MemoryFlag(const MemoryFlag&) = delete;
  MemoryFlag& operator=(const MemoryFlag&) = delete;

  std::uint8_t read() override { return FlagByte(*byte_).load(); }
  void write(std::uint8_t value) override { FlagByte(*byte_).store(value); }
  bool set_if_clear(std::uint8_t value) override {
    std::uint8_t expected = 0;
    return FlagByte(*byte_).compare_exchange_strong(expected, value);
  }

 private:
  std::uint8_t* byte_;
};

std::unique_ptr<SharedFlag> open_memory_flag(const std::string& name, unsigned mode) {
  UniqueDescriptor fd(open_or_create(
      [&](int flags, mode_t m) { return ::shm_open(name.c_str(), flags, m); }, mode));
  if (!fd.valid()) refused_memory_flag(name, errno);

  // A new object has size 0. Whoever finds it so gives it its one byte; two
  // programs doing that at once both set the same size, which keeps the byte
  // another may already have written. Mapping a byte past the end would fault.
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) unreachable_flag("inspect", name, errno);
  if (status.st_size < 1 && ftruncate(fd.get(), 1) != 0) unreachable_flag("size", name, errno);

  void* mapping = mmap(nullptr, 1, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (mapping == MAP_FAILED) unreachable_flag("map", name, errno);
  return std::make_unique<MemoryFlag>(static_cast<std::uint8_t*>(mapping));
}

class FileFlag : public SharedFlag {
 public:
  FileFlag(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    // A file just created is empty: it gets its byte, off.
    Locked held(*this, F_WRLCK);
    struct stat status {};
    if (fstat(fd_.get(), &status) != 0) unreachable_flag("inspect", path_, errno);
    if (status.st_size < 1) put(0);
  }

  std::uint8_t read() override {
    Locked held(*this, F_RDLCK);
    return get();
  }
  void write(std::uint8_t value) override {
    Locked held(*this, F_WRLCK);
    put(value);
  }
  bool set_if_clear(std::uint8_t value) override {
    Locked held(*this, F_WRLCK);
    if (get() != 0) return false;
    put(value);
    return true;
  }

 private:
  // The whole-file lock of one access, taken when made, let go when gone.
  class Locked {
   public:
    Locked(FileFlag& flag, short type) : flag_(flag) { flag_.lock(type); }
    ~Locked() { flag_.unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

   private:
    FileFlag& flag_;
  };

  // Waits for the lock of `type` (F_RDLCK or F_WRLCK) from byte 0 to the end,
  // however long the file.
  void lock(short type) {
    struct flock range = whole_file(type);
    while (fcntl(fd_.get(), F_OFD_SETLKW, &range) != 0) {
      if (errno != EINTR) unreachable_flag("lock", path_, errno);
    }
  }

  // Should this fail, closing the descriptor lets the lock go.
  void unlock() noexcept {
    struct flock range = whole_file(F_UNLCK);
    while (fcntl(fd_.get(), F_OFD_SETLK, &range) != 0 && errno == EINTR) {
    }
  }

  static struct flock whole_file(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    return range;
  }

  std::uint8_t get() {
    std::uint8_t byte = 0;
    ssize_t got;
    while ((got = pread(fd_.get(), &byte, 1, 0)) < 0 && errno == EINTR) {
    }
    if (got < 0) unreachable_flag("read", path_, errno);
    return got == 1 ? byte : 0;
  }

  void put(std::uint8_t value) {
    ssize_t put;
    while ((put = pwrite(fd_.get(), &value, 1, 0)) < 0 && errno == EINTR) {
    }
    if (put != 1) unreachable_flag("write", path_, put < 0 ? errno : EIO);
  }

  UniqueDescriptor fd_;
  std::string path_;
};

// A file in the flag's place that is none: nothing of it is written.
[[noreturn]] void not_a_flag(const std::string& path, const std::string& why) {
  throw Failure(failure::kSharedMemory, path + ": " + why + ", not a flag; left as it is");
}

std::unique_ptr<SharedFlag> open_file_flag(const std::string& path, unsigned mode) {
  // Never through a symbolic link, never waiting on a named pipe, never
  // taking a terminal; what was opened is then looked at before a byte of
  // it is read or written.
  UniqueDescriptor fd(open_or_create(
      [&](int flags, mode_t m) {
        return ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, m);
      },
      mode));
  if (!fd.valid() && errno == ELOOP) not_a_flag(path, "a symbolic link");
  if (!fd.valid()) unreachable_flag("open", path, errno);
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) unreachable_flag("inspect", path, errno);
  if (!S_ISREG(status.st_mode)) not_a_flag(path, "not an ordinary file");
  if (status.st_nlink != 1) not_a_flag(path, "a file with another name too (a hard link)");
  if (status.st_uid != geteuid() && status.st_uid != 0)
    not_a_flag(path,
               "owned by uid " + std::to_string(status.st_uid) + ", neither this account nor root");
  // A flag holds one byte; one another node has only just created holds
  // none yet.
  if (status.st_size > 1)
    not_a_flag(path, std::to_string(status.st_size) + " bytes, where a flag holds one");
  return std::make_unique<FileFlag>(fd.release(), path);
}

}  // namespace

bool names_a_flag_file(const std::string& name) {
  return name.find('/', 1) != std::string::npos;
}

std::unique_ptr<SharedFlag> open_linux_shared_flag(const std::string& name,
                                                   const std::string& mode_setting) {
  unsigned mode = flag_mode(mode_setting);
  return names_a_flag_file(name) ? open_file_flag(name, mode) : open_memory_flag(name, mode);
}

}  // namespace morvane::platform
