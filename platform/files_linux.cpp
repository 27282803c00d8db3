// The file layer on Linux: opening and removing files. The other concerns
// have a file each: DOS names (dos_names_linux), wildcards and find-first
// (dos_wildcards_linux), the readers of an open file (file_readers_linux),
// record locks (record_locks_linux) and the atomic create
// (atomic_create_linux).
//
// Sharing: DOS's deny-none and compatibility modes both open the file plainly;
// Linux has no sharing modes, and the board's own locks do the guarding.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/atomic_create_linux.h"
#include "platform/dos_names_linux.h"
#include "platform/dos_wildcards_linux.h"
#include "platform/failure.h"
#include "platform/file_readers_linux.h"
#include "platform/files.h"

namespace platform {
namespace {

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
        flags |= (request.access == FileAccess::ReadWrite ? O_RDWR : O_WRONLY) | O_CREAT;
        flags |= request.mode == FileMode::Output ? O_TRUNC : O_APPEND;
        writable = true;
        break;
      case FileMode::Random:
        if (request.access == FileAccess::Read) {
          flags |= O_RDONLY;
        } else {
          flags |= O_RDWR | O_CREAT;
          writable = true;
        }
        break;
    }
    int descriptor;
    do {
      descriptor = ::open(path.c_str(), flags, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0 && request.mode == FileMode::Random &&
        request.access == FileAccess::Unspecified && (errno == EACCES || errno == EROFS)) {
      // As DOS does: a random file that cannot be written is opened for reading.
      writable = false;
      descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (descriptor < 0) fail_on(errno, path);
    struct stat status;
    if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
      ::close(descriptor);
      throw Failure(failure::kPathFileAccess, path + ": is a folder");
    }
    return make_open_file(descriptor, path, request, writable);
  }

  bool create_exclusive(const Bytes& name, BytesView contents) override {
    check_name(name);
    return create_complete(resolve(name), contents);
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
};

}  // namespace

std::unique_ptr<FileSystem> make_linux_file_system() {
  return std::make_unique<LinuxFileSystem>();
}

}  // namespace platform
