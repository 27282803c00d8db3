// The tracking flag on Linux: a one-byte POSIX shared-memory object.
//
// The object lives on tmpfs (/dev/shm), so every program on the machine that
// opens the same name sees the same byte, the byte outlives each run, and a
// restart clears it, as the PC's low-memory byte does. The first program to
// open a name creates the object (mode 0666 less the umask) and the byte
// starts at 0, off.
//
// Every access to the byte goes through std::atomic_ref on the shared mapping,
// so set_if_clear() is one compare-and-exchange across processes: of any
// number of nodes setting the flag at once, exactly one sees it clear.
//
// Any step that fails (open or create, size, map) raises failure 90, the
// shared tracking flag cannot be reached; the detail names the step and errno.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/failure.h"
#include "platform/shared_flag.h"

namespace platform {

namespace {

using FlagByte = std::atomic_ref<std::uint8_t>;
// A lock-free atomic works on the byte itself, which is what other processes
// see; a lock would live in this process only.
static_assert(FlagByte::is_always_lock_free);

[[noreturn]] void unreachable_flag(const std::string& step, const std::string& name, int error) {
  throw Failure(failure::kSharedMemory, step + " " + name + ": " + std::strerror(error));
}

class LinuxSharedFlag : public SharedFlag {
 public:
  explicit LinuxSharedFlag(std::uint8_t* byte) : byte_(byte) {}
  ~LinuxSharedFlag() override { munmap(byte_, 1); }
  LinuxSharedFlag(const LinuxSharedFlag&) = delete;
  LinuxSharedFlag& operator=(const LinuxSharedFlag&) = delete;

  std::uint8_t read() override { return FlagByte(*byte_).load(); }
  void write(std::uint8_t value) override { FlagByte(*byte_).store(value); }
  bool set_if_clear(std::uint8_t value) override {
    std::uint8_t expected = 0;
    return FlagByte(*byte_).compare_exchange_strong(expected, value);
  }

 private:
  std::uint8_t* byte_;
};

// Closes the descriptor on every path; the mapping keeps the object in reach.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<SharedFlag> open_linux_shared_flag(const std::string& name) {
  Descriptor fd(shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (fd.get() < 0) unreachable_flag("open", name, errno);

  // A new object has size 0. Whoever finds it so gives it its one byte; two
  // programs doing that at once both set the same size, which keeps the byte
  // another may already have written. Mapping a byte past the end would fault.
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) unreachable_flag("inspect", name, errno);
  if (status.st_size < 1 && ftruncate(fd.get(), 1) != 0) unreachable_flag("size", name, errno);

  void* mapping = mmap(nullptr, 1, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (mapping == MAP_FAILED) unreachable_flag("map", name, errno);
  return std::make_unique<LinuxSharedFlag>(static_cast<std::uint8_t*>(mapping));
}

}  // namespace platform
