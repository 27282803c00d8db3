// The file layer on Linux.
//
// Names: a name is first tried exactly as given. When it does not exist, its
// trailing blanks are dropped (a blank-padded field of a board file), a DOS
// backslash is taken as a folder separator, and the name is walked part by
// part from the root (absolute names) or the current directory, each missing
// part matched case-insensitively (ASCII letters only) among the entries of
// its folder; the first match in byte order wins, so the choice is the same
// on every run. A name that matches nothing keeps its missing parts as given,
// so a new file is created in the folder found, under the name as given.
//
// Reading: text files written by DOS (CR LF) and by Linux tools (LF) read the
// same. A Ctrl-Z byte (0x1A) ends the input, as DOS's end-of-file mark. A
// lone CR inside a line is data; a CR that is the very last byte of the file
// is taken as a line end cut short.
//
// Locks: whole-file open-file-description locks (F_OFD_SETLK), which belong
// to the open file rather than to the process, so two opens conflict even in
// one process, and which network file systems carry between machines. On a
// kernel without them the process-owned F_SETLK lock is used instead.
//
// Sharing: DOS's deny-none and compatibility modes both open the file plainly;
// Linux has no sharing modes, and the board's own locks do the guarding.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/files.h"

namespace platform {
namespace {

constexpr char kEndOfFileMark = 0x1A;  // Ctrl-Z
constexpr std::size_t kReadChunk = 64 * 1024;

bool exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

bool is_directory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

char lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  }
  return true;
}

// The entries of a folder ("" = current directory), sorted by bytes.
std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
  if (directory == nullptr) return names;
  while (dirent* entry = ::readdir(directory)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(directory);
  std::sort(names.begin(), names.end());
  return names;
}

std::string join(const std::string& folder, const std::string& part) {
  if (folder.empty()) return part;
  if (folder.back() == '/') return folder + part;
  return folder + "/" + part;
}

// A name the file layer can hand to the system: not empty and without NUL
// bytes (a NUL would silently cut the name short).
void check_name(const Bytes& name) {
  if (name.empty()) throw Failure(failure::kBadFileName, "empty file name");
  if (name.find('\0') != Bytes::npos) throw Failure(failure::kBadFileName, "NUL in file name");
}

// The name as it exists on disk, or with its missing parts as given.
std::string resolve(const Bytes& name) {
  if (exists(name)) return name;
  std::string path = name;
  // A DOS name never ends in blanks; a blank-padded field names the file
  // without them.
  while (path.size() > 1 && path.back() == ' ') path.pop_back();
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path != name && exists(path)) return path;

  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string resolved = path[0] == '/' ? "/" : "";
  bool missing = false;
  for (const std::string& part : parts) {
    if (part.empty()) continue;  // leading, doubled or trailing slash
    std::string candidate = join(resolved, part);
    if (!missing && part != "." && part != ".." && !exists(candidate)) {
      std::string found;
      for (const std::string& entry : folder_entries(resolved)) {
        if (same_ignoring_case(entry, part)) {
          found = entry;
          break;
        }
      }
      if (found.empty()) {
        missing = true;  // the rest of the name stays as given
      } else {
        candidate = join(resolved, found);
      }
    }
    resolved = std::move(candidate);
  }
  if (path.size() > 1 && path.back() == '/') resolved += '/';
  return resolved;
}

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string last_part(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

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

// '*' and '?' as DOS takes them, letters in either case. "NAME.*" also finds
// NAME without any extension, as DOS does ("*.*" finds every file). A '['
// is an ordinary character of a DOS name.
bool matches_dos_pattern(const std::string& pattern, const std::string& name) {
  std::string escaped;
  for (char c : pattern) {
    if (c == '[' || c == ']') escaped.push_back('\\');
    escaped.push_back(c);
  }
  if (::fnmatch(escaped.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  if (escaped.size() >= 2 && escaped.compare(escaped.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos) {
    escaped.resize(escaped.size() - 2);
    return ::fnmatch(escaped.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
  }
  return false;
}

// The failure for an errno of an operation on `path`: a missing folder in the
// path is "path not found" rather than "file not found".
[[noreturn]] void fail_on(int error_number, const std::string& path) {
  int number = failure_from_errno(error_number);
  if (error_number == ENOENT) {
    std::string folder = folder_of(path);
    if (!folder.empty() && !is_directory(folder)) number = failure::kPathNotFound;
  }
  throw Failure(number, path + ": " + std::strerror(error_number));
}

class LinuxFile : public File {
 public:
  LinuxFile(int descriptor, std::string path, const OpenRequest& request, bool writable)
      : descriptor_(descriptor),
        path_(std::move(path)),
        mode_(request.mode),
        record_length_(request.record_length),
        writable_(writable) {}
  ~LinuxFile() override { ::close(descriptor_); }

  Bytes read_line() override {
    require(FileMode::Input);
    if (at_end()) throw Failure(failure::kInputPastEnd, path_);
    Bytes line;
    for (;;) {
      int c = next();
      if (c < 0 || c == '\n') break;
      line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

  Bytes read_item() override {
    require(FileMode::Input);
    if (at_end()) throw Failure(failure::kInputPastEnd, path_);
    while (peek() == ' ' || peek() == '\t') next();
    Bytes item;
    if (peek() == '"') {
      next();
      for (int c = peek(); c >= 0 && c != '"' && !at_line_end(); c = peek()) {
        item.push_back(static_cast<char>(next()));
      }
      if (peek() == '"') next();
      while (peek() >= 0 && peek() != ',' && !at_line_end()) next();
      end_item();
      return item;
    }
    while (peek() >= 0 && peek() != ',' && !at_line_end())
      item.push_back(static_cast<char>(next()));
    end_item();
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
    return item;
  }

  bool at_end() override {
    require(FileMode::Input);
    return peek() < 0;
  }

  void write(BytesView bytes) override {
    if (mode_ != FileMode::Output && mode_ != FileMode::Append) bad_mode();
    // One write(2) per call: on an O_APPEND descriptor the kernel places the
    // whole entry at the end at once, so entries of nodes writing at the same
    // moment never interleave. A short write means the disk is full; the rest
    // is tried once more so the real error is reported.
    while (!bytes.empty()) {
      ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        fail_on(errno, path_);
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  std::int64_t length() override {
    struct stat status;
    if (::fstat(descriptor_, &status) != 0) fail_on(errno, path_);
    return status.st_size;
  }

  Bytes get_record(std::int64_t number) override {
    require(FileMode::Random);
    std::int64_t offset = record_offset(number);
    // No such record is reading past the end of the file. (63 is not used
    // for it: the failure trap repeats 63 like a lock conflict on shared files.)
    if (offset >= length()) {
      throw Failure(failure::kInputPastEnd, path_ + ": record " + std::to_string(number));
    }
    Bytes record(static_cast<std::size_t>(record_length_), '\0');
    std::size_t done = 0;
    while (done < record.size()) {
      ssize_t got = ::pread(descriptor_, record.data() + done, record.size() - done,
                            static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (got < 0) {
        if (errno == EINTR) continue;
        fail_on(errno, path_);
      }
      if (got == 0) break;  // a last partial record: the rest stays NUL
      done += static_cast<std::size_t>(got);
    }
    return record;
  }

  void put_record(std::int64_t number, BytesView bytes) override {
    require(FileMode::Random);
    if (!writable_) bad_mode();
    if (record_length_ < 1) throw Failure(failure::kBadRecordNumber, path_);
    std::int64_t offset = record_offset(number);
    Bytes record(bytes.substr(0, static_cast<std::size_t>(record_length_)));
    record.resize(static_cast<std::size_t>(record_length_), '\0');
    std::size_t done = 0;
    while (done < record.size()) {
      ssize_t put = ::pwrite(descriptor_, record.data() + done, record.size() - done,
                             static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (put < 0) {
        if (errno == EINTR) continue;
        fail_on(errno, path_);
      }
      done += static_cast<std::size_t>(put);
    }
  }

  void lock() override { set_lock(writable_ ? F_WRLCK : F_RDLCK); }
  void unlock() override { set_lock(F_UNLCK); }

 private:
  void require(FileMode mode) {
    if (mode_ != mode) bad_mode();
  }
  [[noreturn]] void bad_mode() { throw Failure(failure::kBadFileMode, path_); }

  std::int64_t record_offset(std::int64_t number) {
    if (record_length_ < 1) throw Failure(failure::kBadRecordNumber, path_ + ": record length 0");
    if (number < 1 || number - 1 > (INT64_MAX / 2) / static_cast<std::int64_t>(record_length_)) {
      throw Failure(failure::kInputPastEnd, path_ + ": no record " + std::to_string(number));
    }
    return (number - 1) * record_length_;
  }

  void set_lock(short type) {
    struct flock request;
    std::memset(&request, 0, sizeof request);
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0;  // to the end, however long the file grows
    int result;
#ifdef F_OFD_SETLK
    do {
      result = ::fcntl(descriptor_, F_OFD_SETLK, &request);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return;
    if (errno == EINVAL) {
      std::memset(&request, 0, sizeof request);
      request.l_type = type;
      request.l_whence = SEEK_SET;
#endif
      do {
        result = ::fcntl(descriptor_, F_SETLK, &request);
      } while (result != 0 && errno == EINTR);
      if (result == 0) return;
#ifdef F_OFD_SETLK
    }
#endif
    if (errno == EAGAIN || errno == EACCES) {
      throw Failure(failure::kPermissionDenied, path_ + ": locked by another holder");
    }
    fail_on(errno, path_);
  }

  // Input reading, one byte at a time from a buffer; -1 at the end of the
  // input (the end of the file or a Ctrl-Z).
  int peek() {
    if (position_ == buffer_.size() && !fill()) return -1;
    return static_cast<unsigned char>(buffer_[position_]);
  }
  int next() {
    int c = peek();
    if (c >= 0) ++position_;
    return c;
  }
  bool fill() {
    if (ended_) return false;
    buffer_.erase(0, position_);
    position_ = 0;
    std::size_t old_size = buffer_.size();
    buffer_.resize(old_size + kReadChunk);
    ssize_t got;
    do {
      got = ::read(descriptor_, buffer_.data() + old_size, kReadChunk);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      int error_number = errno;
      buffer_.resize(old_size);
      fail_on(error_number, path_);
    }
    buffer_.resize(old_size + static_cast<std::size_t>(got));
    std::size_t mark = buffer_.find(kEndOfFileMark, old_size);
    if (mark != Bytes::npos) {
      buffer_.resize(mark);
      ended_ = true;
    }
    if (got == 0) ended_ = true;
    return buffer_.size() > position_;
  }
  // At a CR LF or LF (a lone CR is data, unless it is the last byte).
  bool at_line_end() {
    int c = peek();
    if (c == '\n') return true;
    if (c != '\r') return false;
    if (position_ + 1 >= buffer_.size()) fill();
    return position_ + 1 >= buffer_.size() || buffer_[position_ + 1] == '\n';
  }
  // Takes the comma or line end that ends an item.
  void end_item() {
    if (peek() == ',') {
      next();
    } else if (at_line_end()) {
      if (next() == '\r') next();
    }
  }

  int descriptor_;
  std::string path_;
  FileMode mode_;
  int record_length_;
  bool writable_;
  Bytes buffer_;
  std::size_t position_ = 0;
  bool ended_ = false;
};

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
        if (request.access == FileAccess::Read) throw Failure(failure::kBadFileMode, path);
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
    return std::make_unique<LinuxFile>(descriptor, path, request, writable);
  }

  bool create_exclusive(const Bytes& name, BytesView contents) override {
    check_name(name);
    std::string path = resolve(name);
    if (exists(path)) return false;
    std::string folder = folder_of(path);
    // The temporary is hidden and named after this machine and process, so
    // nodes on other machines sharing the folder never pick the same one.
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; descriptor < 0 && attempt < 100; ++attempt) {
      temporary = join(folder, ".morvane-" + machine_name() + "-" + std::to_string(::getpid()) +
                                   "-" + std::to_string(counter++) + ".tmp");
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

  bool find_first(const Bytes& pattern) override {
    std::string path = pattern.substr(0, pattern.find('\0'));
    while (!path.empty() && path.back() == ' ') path.pop_back();
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string wanted = last_part(path);
    if (wanted.empty()) return false;
    std::string folder = folder_of(path);
    if (!folder.empty()) folder = resolve(folder);
    for (const std::string& entry : folder_entries(folder)) {
      if (entry[0] == '.') continue;  // hidden
      if (!matches_dos_pattern(wanted, entry)) continue;
      struct stat status;
      if (::stat(join(folder, entry).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        return true;
      }
    }
    return false;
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
