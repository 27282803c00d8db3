// A file system in memory for the fuzzers; see the header.
#include "fuzz/memory_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>

#include "morvane/platform/failure.h"
#include "morvane/platform/files/dos_names_linux.h"
#include "morvane/platform/files/dos_wildcards_linux.h"
#include "morvane/platform/files/file_readers_linux.h"

namespace morvane::fuzzing {
namespace {

using platform::Failure;
using platform::FileMode;
namespace failure = platform::failure;

// Folds only the letters A to Z, so bytes of 128 and above must match exactly and the result
// doesn't depend on the locale.
bool same_ignoring_case(const std::string& a, const std::string& b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// A file's bytes in the store, read and written at a position of the
// opening's own, as a descriptor's file would be.
class MemoryStorage : public platform::FileStorage {
 public:
  // Keeps the file's name rather than a reference to its bytes: each access looks the name up
  // again, so two openings of one file see each other's writes at once, while each has its own
  // position. The store must outlive the opening.
  MemoryStorage(MemoryFileSystem& files, std::string name, std::size_t position)
      : files_(files), name_(std::move(name)), position_(position) {}

  ssize_t read(void* into, std::size_t size) override {
    const ssize_t got = pread(into, size, static_cast<std::int64_t>(position_));
    // The cast is sound because pread here returns 0 or more, never -1. At the end it returns 0
    // and the position stays.
    position_ += static_cast<std::size_t>(got);
    return got;
  }
  ssize_t pread(void* into, std::size_t size, std::int64_t offset) override {
    const std::string& bytes = files_.files[name_];
    const auto at = static_cast<std::size_t>(offset);
    // At or past the end this is an end of file, not an error. Otherwise the count is cut to what
    // is left: with 10 bytes held, 4 asked at offset 8 give 2.
    if (at >= bytes.size()) return 0;
    const std::size_t got = std::min(size, bytes.size() - at);
    std::copy_n(bytes.data() + at, got, static_cast<char*>(into));
    return static_cast<ssize_t>(got);
  }
  ssize_t write(const void* from, std::size_t size) override {
    const ssize_t put = pwrite(from, size, static_cast<std::int64_t>(position_));
    position_ += size;
    return put;
  }
  ssize_t pwrite(const void* from, std::size_t size, std::int64_t offset) override {
    std::string& bytes = files_.files[name_];
    const auto at = static_cast<std::size_t>(offset);
    // A write past the end fills the gap with zero bytes: 2 bytes put at offset 6 of a 4-byte file
    // make it 8 long, with bytes 4 and 5 zero. A write inside the file never shortens it.
    if (bytes.size() < at + size) bytes.resize(at + size, '\0');
    std::copy_n(static_cast<const char*>(from), size, bytes.data() + at);
    return static_cast<ssize_t>(size);
  }
  int fstat(struct stat& status) override {
    // Only the type and the size carry meaning; every other field stays zero. The size is taken
    // afresh, so it follows writes made through other openings.
    status = {};
    status.st_mode = S_IFREG | 0644;
    status.st_size = static_cast<off_t>(files_.files[name_].size());
    return 0;
  }
  int ftruncate(std::int64_t length) override {
    files_.files[name_].resize(static_cast<std::size_t>(length), '\0');
    return 0;
  }
  // One process holds every opening: no lock can conflict.
  void lock(short /*type*/, const std::string& /*path*/) override {}

 private:
  MemoryFileSystem& files_;
  std::string name_;
  std::size_t position_;
};

// The real layer's file over the store's bytes; what asks to change the
// file is told to the store.
class MemoryFile : public platform::File {
 public:
  MemoryFile(std::unique_ptr<platform::File> inner, MemoryFileSystem& files)
      : inner_(std::move(inner)), files_(files) {}

  Bytes read_line() override { return inner_->read_line(); }
  Bytes read_item() override { return inner_->read_item(); }
  bool at_end() override { return inner_->at_end(); }
  void write(BytesView bytes) override {
    // Set before the inner call, so a write that then fails still counts as asked for. check_run
    // relies on this: a start-up refused with exit code 16 must leave the flag false.
    files_.asked_to_write = true;
    inner_->write(bytes);
  }
  std::int64_t length() override { return inner_->length(); }
  Bytes get_record(std::int64_t number) override { return inner_->get_record(number); }
  void put_record(std::int64_t number, BytesView record) override {
    files_.asked_to_write = true;
    inner_->put_record(number, record);
  }
  Bytes read_whole() override { return inner_->read_whole(); }
  void write_whole(BytesView bytes) override {
    files_.asked_to_write = true;
    inner_->write_whole(bytes);
  }
  void lock() override { inner_->lock(); }
  void unlock() override { inner_->unlock(); }

 private:
  std::unique_ptr<platform::File> inner_;
  MemoryFileSystem& files_;
};

}  // namespace

// An exact match wins. Otherwise trailing blanks are dropped, backslashes become slashes and case
// is ignored, so "users " finds "USERS". With no match the name comes back as given, blanks
// included, and a file created under it keeps that spelling.
std::string MemoryFileSystem::found(const Bytes& name) const {
  if (files.count(name)) return name;
  std::string dos = name;
  while (!dos.empty() && dos.back() == ' ') dos.pop_back();
  std::replace(dos.begin(), dos.end(), '\\', '/');
  for (const auto& [held, bytes] : files)
    if (same_ignoring_case(held, dos)) return held;
  return name;
}

std::unique_ptr<platform::File> MemoryFileSystem::open(const Bytes& name,
                                                       const platform::OpenRequest& request) {
  platform::check_name(name);
  const std::string path = found(name);
  const bool output = request.mode == FileMode::Output || request.mode == FileMode::Append;
  // Marked ahead of the checks below, so even an opening for output that is refused counts. A
  // writable Random or Input opening isn't marked here; it counts once it writes.
  if (output) asked_to_write = true;
  if (output && request.access == platform::FileAccess::Read)
    throw Failure(failure::kBadFileMode, path + ": output asked with read access");
  const bool writable =
      output ||
      (request.mode == FileMode::Random && request.access != platform::FileAccess::Read) ||
      (request.mode == FileMode::Input && request.access == platform::FileAccess::ReadWrite);
  auto held = files.find(path);
  if (held == files.end()) {
    // Input never creates a file, and neither does Random with read access, whatever
    // create_missing says.
    const bool creates =
        request.create_missing && (output || (request.mode == FileMode::Random && writable));
    if (!creates) throw Failure(failure::kFileNotFound, path + ": No such file or directory");
    held = files.emplace(path, "").first;
  }
  // Emptied at the opening itself, before anything is written, and for every other opening of the
  // same file too.
  if (request.mode == FileMode::Output) held->second.clear();
  // The real layer's file reads and writes the bytes held, from the start
  // (for Append, the end).
  const std::size_t position = request.mode == FileMode::Append ? held->second.size() : 0;
  return std::make_unique<MemoryFile>(
      platform::make_open_file(std::make_unique<MemoryStorage>(*this, path, position), path,
                               request, writable),
      *this);
}

// Three outcomes: a missing file is created, one whose name is in held_ is left untouched, and one
// that exists unclaimed, such as a file put there before the run, is taken over.
platform::FileClaim MemoryFileSystem::claim(const Bytes& name, BytesView contents) {
  asked_to_write = true;
  platform::check_name(name);
  const std::string path = found(name);
  platform::FileClaim claim;
  auto there = files.find(path);
  if (there == files.end()) {
    claim.outcome = platform::FileClaim::Outcome::kCreated;
  } else if (held_.count(path)) {
    claim.outcome = platform::FileClaim::Outcome::kHeldElsewhere;
    claim.contents = there->second;
    return claim;
  } else {
    claim.outcome = platform::FileClaim::Outcome::kTakenOver;
    // The old contents must be copied before the assignment below overwrites the string that
    // `there` points to.
    claim.contents = there->second;
  }
  files[path] = Bytes(contents);
  held_.insert(path);
  return claim;
}

// A compare and swap: the file changes hands only if it still holds exactly `seen`, the contents
// the caller judged. A file changed since then gives kGone just as a missing one does. held_ isn't
// consulted, so a claimed name can be supplanted as well.
platform::FileClaim MemoryFileSystem::supplant(const Bytes& name, BytesView contents,
                                               BytesView seen) {
  asked_to_write = true;
  platform::check_name(name);
  const std::string path = found(name);
  platform::FileClaim claim;
  auto there = files.find(path);
  if (there == files.end() || there->second != seen) {
    claim.outcome = platform::FileClaim::Outcome::kGone;
    return claim;
  }
  claim.outcome = platform::FileClaim::Outcome::kTakenOver;
  claim.contents = there->second;
  there->second = Bytes(contents);
  held_.insert(path);
  return claim;
}

// Deletes the file only if its name is claimed; for an unclaimed name the files stay as they are,
// though the request still counts as a write.
void MemoryFileSystem::release(const Bytes& name) {
  asked_to_write = true;
  const std::string path = found(name);
  if (held_.erase(path)) files.erase(path);
}

// Only tells whether some file matches. The pattern ends at its first NUL and loses trailing
// blanks; an empty one, or one that ends in a slash and so names a folder, matches nothing. Names
// that begin with a dot are skipped.
bool MemoryFileSystem::find_first(const Bytes& pattern) {
  std::string wanted = pattern.substr(0, pattern.find('\0'));
  while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
  std::replace(wanted.begin(), wanted.end(), '\\', '/');
  if (wanted.empty() || wanted.back() == '/') return false;
  for (const auto& [name, bytes] : files)
    if (name[0] != '.' && platform::matches_dos_pattern(wanted, name)) return true;
  return false;
}

// Words the reason without testing that the file is absent, so it is meaningful only after a
// search has failed.
std::string MemoryFileSystem::why_not_found(const Bytes& name) {
  const Bytes given = name.substr(0, name.find('\0'));
  if (given.empty()) return "no file name";
  return found(given) + ": No such file or directory";
}

void MemoryFileSystem::remove(const Bytes& name) {
  asked_to_write = true;
  platform::check_name(name);
  const std::string path = found(name);
  if (files.erase(path) == 0)
    throw Failure(failure::kFileNotFound, path + ": No such file or directory");
  // The claim goes with the file; otherwise a new file of that name would look held to the next
  // claim.
  held_.erase(path);
}

}  // namespace morvane::fuzzing
