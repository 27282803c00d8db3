// An open file on Linux: the text, item and record readers and the writer.
//
// Input is read through a buffer in chunks and taken one byte at a time;
// records are read and written at their offsets with pread(2) and pwrite(2),
// so a record file has no position of its own. The buffer holds one chunk
// and the text being taken at most kLongestLine bytes, so a file of one
// endless line costs no more memory than any other.
#include "morvane/platform/files/file_readers_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "morvane/platform/failure.h"
#include "morvane/platform/files/dos_names_linux.h"
#include "morvane/platform/files/record_locks_linux.h"

namespace morvane::platform {
namespace {

constexpr char kEndOfFileMark = 0x1A;  // Ctrl-Z
constexpr std::size_t kReadChunk = std::size_t{64} * 1024;
// The least read of a file whose size is known, for a file that has grown
// since: one page.
constexpr std::size_t kLeastChunk = 4096;

class LinuxFile : public File {
 public:
  LinuxFile(std::unique_ptr<FileStorage> storage, std::string path, const OpenRequest& request,
            bool writable)
      : storage_(std::move(storage)),
        path_(std::move(path)),
        mode_(request.mode),
        record_length_(request.record_length),
        input_bound_(request.input_bound),
        writable_(writable) {}

  Bytes read_line() override {
    require(FileMode::Input);
    if (at_end()) throw Failure(failure::kInputPastEnd, path_ + ": no more lines");
    Bytes line;
    // The bytes up to the LF, a buffer's run at a time; one past
    // kLongestLine is room for the CR of a CR LF.
    while (peek() >= 0) {
      const std::size_t end = std::min(buffer_.find('\n', position_), buffer_.size());
      if (line.size() + (end - position_) > kLongestLine + 1) too_long("a line");
      line.append(buffer_, position_, end - position_);
      position_ = end;
      if (end < buffer_.size()) {
        ++position_;  // the LF
        break;
      }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kLongestLine) too_long("a line");
    return line;
  }

  Bytes read_item() override {
    require(FileMode::Input);
    int c = peek();
    if (c < 0) throw Failure(failure::kInputPastEnd, path_ + ": no more items");
    while (c == ' ' || c == '\t') {
      ++position_;
      c = peek();
    }
    Bytes item;
    if (c == '"') {
      next();
      for (c = peek(); c >= 0 && c != '"' && !at_line_end(); c = peek()) {
        if (item.size() >= kLongestLine) too_long("an item");
        item.push_back(static_cast<char>(next()));
      }
      if (peek() == '"') next();
      while (peek() >= 0 && peek() != ',' && !at_line_end()) next();
      end_item();
      return item;
    }
    // The bytes up to a comma or the line end, a buffer's run at a time (a
    // lone CR is data), then the comma or line end itself.
    while (peek() >= 0) {
      const std::size_t end = item_run_end();
      take_into(item, end - position_);
      if (end == buffer_.size()) continue;  // the buffer ran out: the next peek refills it
      const char stop = buffer_[position_];
      if (stop == '\r' && !at_line_end()) {
        take_into(item, 1);
        continue;
      }
      ++position_;
      if (stop == '\r' && peek() == '\n') ++position_;
      break;
    }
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
      ssize_t written = storage_->write(bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        fail_on(errno, path_);
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  std::int64_t length() override {
    struct stat status;
    if (storage_->fstat(status) != 0) fail_on(errno, path_);
    return status.st_size;
  }

  Bytes get_record(std::int64_t number) override {
    require(FileMode::Random);
    std::int64_t offset = record_offset(number);
    // No such record is reading past the end of the file. (63 is not used
    // for it: the failure trap repeats 63 like a lock conflict on shared files.)
    if (offset >= length()) {
      throw Failure(failure::kInputPastEnd, path_ + ": no record " + std::to_string(number));
    }
    Bytes record(static_cast<std::size_t>(record_length_), '\0');
    std::size_t done = 0;
    while (done < record.size()) {
      ssize_t got = storage_->pread(record.data() + done, record.size() - done,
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
    if (record_length_ < 1) throw Failure(failure::kBadRecordNumber, path_ + ": record length 0");
    std::int64_t offset = record_offset(number);
    Bytes record(bytes.substr(0, static_cast<std::size_t>(record_length_)));
    record.resize(static_cast<std::size_t>(record_length_), '\0');
    std::size_t done = 0;
    while (done < record.size()) {
      ssize_t put = storage_->pwrite(record.data() + done, record.size() - done,
                                     static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (put < 0) {
        if (errno == EINTR) continue;
        fail_on(errno, path_);
      }
      done += static_cast<std::size_t>(put);
    }
  }

  Bytes read_whole() override {
    require(FileMode::Random);
    const std::int64_t size = length();
    if (size > kLongestWholeFile) {
      throw Failure(failure::kOverflow,
                    path_ + ": longer than " + std::to_string(kLongestWholeFile) + " bytes");
    }
    Bytes all(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < all.size()) {
      ssize_t got =
          storage_->pread(all.data() + done, all.size() - done, static_cast<std::int64_t>(done));
      if (got < 0) {
        if (errno == EINTR) continue;
        fail_on(errno, path_);
      }
      if (got == 0) break;  // cut short meanwhile
      done += static_cast<std::size_t>(got);
    }
    all.resize(done);
    return all;
  }

  void write_whole(BytesView bytes) override {
    require(FileMode::Random);
    if (!writable_) bad_mode();
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t put = storage_->pwrite(bytes.data() + done, bytes.size() - done,
                                     static_cast<std::int64_t>(done));
      if (put < 0) {
        if (errno == EINTR) continue;
        fail_on(errno, path_);
      }
      done += static_cast<std::size_t>(put);
    }
    // Written first and cut after: a reader without the lock sees the old
    // bytes or the new ones at every offset, never a file emptied.
    while (storage_->ftruncate(static_cast<std::int64_t>(bytes.size())) != 0) {
      if (errno != EINTR) fail_on(errno, path_);
    }
  }

  void lock() override { storage_->lock(writable_ ? F_WRLCK : F_RDLCK, path_); }
  void unlock() override { storage_->lock(F_UNLCK, path_); }

 private:
  void require(FileMode mode) {
    if (mode_ != mode) bad_mode();
  }
  [[noreturn]] void bad_mode() {
    throw Failure(failure::kBadFileMode, path_ + ": not open for that");
  }
  [[noreturn]] void too_long(const char* what) {
    throw Failure(failure::kOverflow,
                  path_ + ": " + what + " longer than " + std::to_string(kLongestLine) + " bytes");
  }

  std::int64_t record_offset(std::int64_t number) {
    if (record_length_ < 1) throw Failure(failure::kBadRecordNumber, path_ + ": record length 0");
    if (number < 1 || number - 1 > (INT64_MAX / 2) / static_cast<std::int64_t>(record_length_)) {
      throw Failure(failure::kInputPastEnd, path_ + ": no record " + std::to_string(number));
    }
    return (number - 1) * record_length_;
  }

  // Where the run of an item's bytes from the position ends in the buffer:
  // at its first comma, CR or LF, else at the buffer's end. Each is looked
  // for within the line only, so an item costs what its line holds.
  std::size_t item_run_end() const {
    const char* from = buffer_.data() + position_;
    const char* stop = buffer_.data() + buffer_.size();
    if (const void* lf = std::memchr(from, '\n', static_cast<std::size_t>(stop - from)))
      stop = static_cast<const char*>(lf);
    if (const void* comma = std::memchr(from, ',', static_cast<std::size_t>(stop - from)))
      stop = static_cast<const char*>(comma);
    if (const void* cr = std::memchr(from, '\r', static_cast<std::size_t>(stop - from)))
      stop = static_cast<const char*>(cr);
    return static_cast<std::size_t>(stop - buffer_.data());
  }
  // The next `count` bytes of the buffer appended to `item`, within the
  // longest item.
  void take_into(Bytes& item, std::size_t count) {
    if (item.size() + count > kLongestLine) too_long("an item");
    item.append(buffer_, position_, count);
    position_ += count;
  }

  // Input reading from a buffer: a byte at a time, or runs taken straight
  // from it; -1 at the end of the input (the end of the file or a Ctrl-Z).
  int peek() {
    if (position_ == buffer_.size() && !fill()) return -1;
    return static_cast<unsigned char>(buffer_[position_]);
  }
  int next() {
    int c = peek();
    if (c >= 0) ++position_;
    return c;
  }

  // The bytes the next read asks for: a chunk, or what is left of a smaller
  // regular file and a byte more (to see its end). The buffer grows by what
  // is asked, and each byte of that is written, so a board file of a few
  // hundred bytes read into a whole chunk would cost a door 64 KiB.
  std::size_t next_chunk() {
    if (!size_known_) {
      struct stat status {};
      if (storage_->fstat(status) == 0 && S_ISREG(status.st_mode)) file_size_ = status.st_size;
      size_known_ = true;
    }
    if (file_size_ < 0) return kReadChunk;
    const std::int64_t left = std::max<std::int64_t>(file_size_ - taken_, 0) + 1;
    return std::clamp(static_cast<std::size_t>(left), kLeastChunk, kReadChunk);
  }

  // Reads the next chunk; false at the end of the input. With an input
  // bound, one byte past it is read, to tell a file that ends there from one
  // that goes on: the reader that needs that byte gets failure 6.
  bool fill() {
    if (ended_) {
      if (past_bound_)
        throw Failure(failure::kOverflow, path_ + ": more is read of it than its first " +
                                              std::to_string(input_bound_) + " bytes");
      return false;
    }
    buffer_.erase(0, position_);
    position_ = 0;
    std::size_t old_size = buffer_.size();
    std::size_t chunk = next_chunk();
    if (input_bound_ > 0)
      chunk = static_cast<std::size_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(chunk), input_bound_ + 1 - taken_));
    buffer_.resize(old_size + chunk);
    ssize_t got;
    do {
      got = storage_->read(buffer_.data() + old_size, chunk);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      int error_number = errno;
      buffer_.resize(old_size);
      fail_on(error_number, path_);
    }
    buffer_.resize(old_size + static_cast<std::size_t>(got));
    taken_ += got;
    std::size_t mark = buffer_.find(kEndOfFileMark, old_size);
    if (mark != Bytes::npos) {
      buffer_.resize(mark);
      ended_ = true;
    } else if (input_bound_ > 0 && taken_ > input_bound_) {
      buffer_.pop_back();  // the byte past the bound
      ended_ = past_bound_ = true;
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

  std::unique_ptr<FileStorage> storage_;
  std::string path_;
  FileMode mode_;
  int record_length_;
  std::int64_t input_bound_;  // 0: none
  bool writable_;
  Bytes buffer_;
  std::size_t position_ = 0;
  std::int64_t taken_ = 0;  // bytes read from the file so far
  bool size_known_ = false;
  std::int64_t file_size_ = -1;  // at the first read; -1: not a regular file
  bool ended_ = false;
  bool past_bound_ = false;  // the input goes on past its bound
};

// A descriptor's file: the system calls themselves.
class DescriptorStorage : public FileStorage {
 public:
  explicit DescriptorStorage(UniqueDescriptor descriptor) : descriptor_(std::move(descriptor)) {}
  ssize_t read(void* into, std::size_t size) override {
    return ::read(descriptor_.get(), into, size);
  }
  ssize_t pread(void* into, std::size_t size, std::int64_t offset) override {
    return ::pread(descriptor_.get(), into, size, static_cast<off_t>(offset));
  }
  ssize_t write(const void* from, std::size_t size) override {
    return ::write(descriptor_.get(), from, size);
  }
  ssize_t pwrite(const void* from, std::size_t size, std::int64_t offset) override {
    return ::pwrite(descriptor_.get(), from, size, static_cast<off_t>(offset));
  }
  int fstat(struct stat& status) override { return ::fstat(descriptor_.get(), &status); }
  int ftruncate(std::int64_t length) override {
    return ::ftruncate(descriptor_.get(), static_cast<off_t>(length));
  }
  void lock(short type, const std::string& path) override {
    set_whole_file_lock(descriptor_.get(), type, path);
  }

 private:
  UniqueDescriptor descriptor_;
};

}  // namespace

std::unique_ptr<File> make_open_file(UniqueDescriptor descriptor, std::string path,
                                     const OpenRequest& request, bool writable) {
  return make_open_file(std::make_unique<DescriptorStorage>(std::move(descriptor)), std::move(path),
                        request, writable);
}

std::unique_ptr<File> make_open_file(std::unique_ptr<FileStorage> storage, std::string path,
                                     const OpenRequest& request, bool writable) {
  return std::make_unique<LinuxFile>(std::move(storage), std::move(path), request, writable);
}

}  // namespace morvane::platform
