// A file system in memory for the fuzzers; see the header.
#include "fuzz/memory_files.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "morvane/platform/descriptor_linux.h"
#include "morvane/platform/failure.h"
#include "morvane/platform/files/dos_names_linux.h"
#include "morvane/platform/files/dos_wildcards_linux.h"
#include "morvane/platform/files/file_readers_linux.h"

namespace morvane::fuzzing {
namespace {

using platform::Failure;
using platform::FileMode;
namespace failure = platform::failure;

bool same_ignoring_case(const std::string& a, const std::string& b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// Every byte of the descriptor's file.
std::string contents_of(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) platform::fail_on(errno, "memfd");
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got =
        ::pread(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) platform::fail_on(got < 0 ? errno : EIO, "memfd");
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

// The real layer's file on a memfd, its writes copied back into the store.
class MemoryFile : public platform::File {
 public:
  MemoryFile(std::unique_ptr<platform::File> inner, platform::UniqueDescriptor copy,
             MemoryFileSystem& files, std::string name)
      : inner_(std::move(inner)), copy_(std::move(copy)), files_(files), name_(std::move(name)) {}

  Bytes read_line() override { return inner_->read_line(); }
  Bytes read_item() override { return inner_->read_item(); }
  bool at_end() override { return inner_->at_end(); }
  void write(BytesView bytes) override {
    files_.asked_to_write = true;
    inner_->write(bytes);
    files_.files[name_] = contents_of(copy_.get());
  }
  std::int64_t length() override { return inner_->length(); }
  Bytes get_record(std::int64_t number) override { return inner_->get_record(number); }
  void put_record(std::int64_t number, BytesView record) override {
    files_.asked_to_write = true;
    inner_->put_record(number, record);
    files_.files[name_] = contents_of(copy_.get());
  }
  void lock() override { inner_->lock(); }
  void unlock() override { inner_->unlock(); }

 private:
  std::unique_ptr<platform::File> inner_;
  platform::UniqueDescriptor copy_;  // the memfd itself, to read it back
  MemoryFileSystem& files_;
  std::string name_;
};

}  // namespace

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
  if (output) asked_to_write = true;
  if (output && request.access == platform::FileAccess::Read)
    throw Failure(failure::kBadFileMode, path + ": output asked with read access");
  const bool writable =
      output ||
      (request.mode == FileMode::Random && request.access != platform::FileAccess::Read) ||
      (request.mode == FileMode::Input && request.access == platform::FileAccess::ReadWrite);
  auto held = files.find(path);
  if (held == files.end()) {
    const bool creates =
        request.create_missing && (output || (request.mode == FileMode::Random && writable));
    if (!creates) throw Failure(failure::kFileNotFound, path + ": No such file or directory");
    held = files.emplace(path, "").first;
  }
  if (request.mode == FileMode::Output) held->second.clear();
  // The memfd holds the bytes; the real layer's file reads and writes it
  // through a second descriptor, from the start (for Append, the end); the
  // memfd's own is read back only at offsets.
  platform::UniqueDescriptor memfd(::memfd_create("morvane-fuzz", MFD_CLOEXEC));
  if (!memfd.valid()) platform::fail_on(errno, path);
  const std::string& bytes = held->second;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put =
        ::pwrite(memfd.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) platform::fail_on(put < 0 ? errno : EIO, path);
    done += static_cast<std::size_t>(put);
  }
  platform::UniqueDescriptor descriptor(::dup(memfd.get()));
  if (!descriptor.valid()) platform::fail_on(errno, path);
  ::lseek(descriptor.get(), 0, request.mode == FileMode::Append ? SEEK_END : SEEK_SET);
  platform::UniqueDescriptor copy = std::move(memfd);
  return std::make_unique<MemoryFile>(
      platform::make_open_file(std::move(descriptor), path, request, writable), std::move(copy),
      *this, path);
}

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
    claim.contents = there->second;
  }
  files[path] = Bytes(contents);
  held_.insert(path);
  return claim;
}

void MemoryFileSystem::release(const Bytes& name) {
  asked_to_write = true;
  const std::string path = found(name);
  if (held_.erase(path)) files.erase(path);
}

bool MemoryFileSystem::find_first(const Bytes& pattern) {
  std::string wanted = pattern.substr(0, pattern.find('\0'));
  while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
  std::replace(wanted.begin(), wanted.end(), '\\', '/');
  if (wanted.empty() || wanted.back() == '/') return false;
  for (const auto& [name, bytes] : files)
    if (name[0] != '.' && platform::matches_dos_pattern(wanted, name)) return true;
  return false;
}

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
  held_.erase(path);
}

}  // namespace morvane::fuzzing
