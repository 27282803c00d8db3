// An open file on Linux: the text, item and record readers and the writer.
//
// Text files written by DOS (CR LF) and by Linux tools (LF) read the same. A
// Ctrl-Z byte (0x1A) ends the input, as DOS's end-of-file mark. A lone CR
// inside a line is data; a CR that is the very last byte of the file is taken
// as a line end cut short.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "morvane/platform/descriptor_linux.h"
#include "morvane/platform/files/files.h"

namespace morvane::platform {

// Where an open file's bytes are kept: a descriptor's file, or bytes in
// memory (the fuzzers'). Each call does what the system call of its name
// does on a descriptor, with its result: a count, or -1 with errno set.
class FileStorage {
 public:
  virtual ~FileStorage() = default;
  virtual ssize_t read(void* into, std::size_t size) = 0;
  virtual ssize_t pread(void* into, std::size_t size, std::int64_t offset) = 0;
  virtual ssize_t write(const void* from, std::size_t size) = 0;
  virtual ssize_t pwrite(const void* from, std::size_t size, std::int64_t offset) = 0;
  virtual int fstat(struct stat& status) = 0;
  virtual int ftruncate(std::int64_t length) = 0;
  // The whole file's record lock: F_RDLCK, F_WRLCK or F_UNLCK; a conflict
  // or failure is thrown as the file layer's Failure, naming `path`.
  virtual void lock(short type, const std::string& path) = 0;
};

// The File whose bytes `storage` keeps, opened at `path` as request asks.
std::unique_ptr<File> make_open_file(std::unique_ptr<FileStorage> storage, std::string path,
                                     const OpenRequest& request, bool writable);

// The File for an open descriptor (which it then owns), opened at the
// resolved path as request asks; writable says whether the descriptor was
// opened for writing.
std::unique_ptr<File> make_open_file(UniqueDescriptor descriptor, std::string path,
                                     const OpenRequest& request, bool writable);

}  // namespace morvane::platform
