// The file layer on Linux: opening and removing files. The other concerns
// have a file each: DOS names (dos_names_linux), wildcards and find-first
// (dos_wildcards_linux), the readers of an open file (file_readers_linux),
// record locks (record_locks_linux), the atomic create
// (atomic_create_linux) and the held files (held_file_linux).
//
// Sharing: DOS's deny-none and compatibility modes both open the file plainly;
// Linux has no sharing modes, and the board's own locks do the guarding.
//
// What is read (Input and Random) must be an ordinary file: a named pipe, a
// device or a socket in its place is refused, and a named pipe is never
// waited on (the open itself does not wait for a writer). Output and Append
// may go to a device, as DOS output may (the log to /dev/null, say), but not
// to a named pipe, whose reader could hold the door up.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "morvane/platform/failure.h"
#include "morvane/platform/files/dos_names_linux.h"
#include "morvane/platform/files/dos_wildcards_linux.h"
#include "morvane/platform/files/file_readers_linux.h"
#include "morvane/platform/files/files.h"
#include "morvane/platform/files/held_file_linux.h"

namespace morvane::platform {
namespace {

[[noreturn]] void not_a_file(const std::string& path) {
  throw Failure(failure::kPathFileAccess, path + ": not an ordinary file");
}

class LinuxFileSystem : public FileSystem {
 public:
  std::unique_ptr<File> open(const Bytes& name, const OpenRequest& request) override {
    check_name(name);
    std::string path = resolve(name);
    int flags = O_CLOEXEC;
    bool writable = false;
    switch (request.mode) {
      case FileMode::Input:
        if (request.access == FileAccess::ReadWrite) {
          flags |= O_RDWR;
          writable = true;
        } else {
          flags |= O_RDONLY;
        }
        break;
      case FileMode::Output:
      case FileMode::Append:
        if (request.access == FileAccess::Read)
          throw Failure(failure::kBadFileMode, path + ": output asked with read access");
        flags |= (request.access == FileAccess::ReadWrite ? O_RDWR : O_WRONLY) |
                 (request.create_missing ? O_CREAT : 0);
        flags |= request.mode == FileMode::Output ? O_TRUNC : O_APPEND;
        writable = true;
        break;
      case FileMode::Random:
        if (request.access == FileAccess::Read) {
          flags |= O_RDONLY;
        } else {
          flags |= O_RDWR | (request.create_missing ? O_CREAT : 0);
          writable = true;
        }
        break;
    }
    UniqueDescriptor descriptor;
    do {
      descriptor.reset(::open(path.c_str(), flags | O_NONBLOCK, 0666));
    } while (!descriptor.valid() && errno == EINTR);
    if (!descriptor.valid() && request.mode == FileMode::Random &&
        request.access == FileAccess::Unspecified && (errno == EACCES || errno == EROFS)) {
      // As DOS does: a random file that cannot be written is opened for reading.
      writable = false;
      descriptor.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    }
    if (!descriptor.valid() && errno == ENXIO) {  // a named pipe nobody reads, or a socket
      struct stat status;
      if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) not_a_file(path);
    }
    if (!descriptor.valid()) fail_on(errno, path);
    struct stat status;
    if (::fstat(descriptor.get(), &status) == 0 && !S_ISREG(status.st_mode)) {
      const bool read = request.mode == FileMode::Input || request.mode == FileMode::Random;
      if (S_ISDIR(status.st_mode)) throw Failure(failure::kPathFileAccess, path + ": is a folder");
      if (read || !S_ISCHR(status.st_mode)) not_a_file(path);
      // A character device, written: its writes wait as a file's do.
      const int flags_now = ::fcntl(descriptor.get(), F_GETFL);
      if (flags_now < 0 || ::fcntl(descriptor.get(), F_SETFL, flags_now & ~O_NONBLOCK) != 0)
        fail_on(errno, path);
    }
    return make_open_file(std::move(descriptor), path, request, writable);
  }

  FileClaim claim(const Bytes& name, BytesView contents) override {
    check_name(name);
    const std::string path = resolve(name);
    return keep_held(name, path, claim_held_file(path, contents));
  }

  FileClaim supplant(const Bytes& name, BytesView contents, BytesView seen) override {
    check_name(name);
    const std::string path = resolve(name);
    return keep_held(name, path, supplant_held_file(path, contents, seen));
  }

  void release(const Bytes& name) override {
    auto held = held_.find(name);
    if (held == held_.end()) return;
    const Held file = held->second;
    held_.erase(held);
    release_held_file(file.path, file.held);
  }

  bool find_first(const Bytes& pattern) override { return find_first_match(pattern); }

  std::string why_not_found(const Bytes& name) override {
    const Bytes given = name.substr(0, name.find('\0'));
    if (given.empty()) return "no file name";
    std::string path = resolve(given);
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return path + ": " + std::strerror(errno);
    if (S_ISDIR(status.st_mode)) return path + ": is a folder";
    if (!S_ISREG(status.st_mode)) return path + ": not an ordinary file";
    if (last_part(path)[0] == '.') return path + ": a hidden file";
    return path + ": not found";
  }

  void remove(const Bytes& name) override {
    check_name(name);
    std::string path = resolve(name);
    if (::unlink(path.c_str()) != 0) fail_on(errno, path);
  }

  // A file system that goes before the program's end (in tests) leaves what
  // it holds as a run that ends without its last step leaves it.
  ~LinuxFileSystem() override {
    for (const auto& [name, file] : held_) abandon_held_file(file.held);
  }

 private:
  struct Held {
    std::string path;  // as resolved when claimed
    HeldFile held;
  };

  // A file this run now holds is kept by the name claimed.
  FileClaim keep_held(const Bytes& name, const std::string& path, const HeldFileClaim& claim) {
    if (claim.held.descriptor >= 0) {
      if (auto old = held_.find(name); old != held_.end()) abandon_held_file(old->second.held);
      held_[name] = {path, claim.held};
    }
    return claim.claim;
  }
  std::map<Bytes, Held> held_;  // the files this run holds, by the name claimed
};

}  // namespace

std::unique_ptr<FileSystem> make_linux_file_system() {
  return std::make_unique<LinuxFileSystem>();
}

}  // namespace morvane::platform
