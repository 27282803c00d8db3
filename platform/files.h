// The file layer: the DOS file services the toolkit's channels #1 and #2 use.
//
// Opening modes are the ones the board's files need: text input by whole
// lines or by comma-separated items (as a BASIC reader reads them), output,
// append, and fixed-record files with a record length. Every operation that
// fails throws Failure with the failure number (53 not found, 54, 61 disk
// full, 62 input past end, 63 bad record number, 64 bad name, 70 lock
// conflict, 75 access, 76 path not found).
//
// Names are DOS names: case-insensitive. A name that does not exist as given
// is matched part by part, case-insensitively, in its folder, so a board moved
// to Linux finds pcboard.sys when its configuration says PCBOARD.SYS. New
// files are created with the name as given.
//
// Locks are whole-file POSIX record locks (open-file-description locks where
// the system has them), which network file systems carry between machines.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/bytes.h"

namespace platform {

enum class FileMode { Input, Output, Append, Random };
enum class FileAccess { Unspecified, Read, ReadWrite };
enum class FileSharing { Compatibility, DenyNone };

struct OpenRequest {
  FileMode mode = FileMode::Input;
  FileAccess access = FileAccess::Unspecified;
  FileSharing sharing = FileSharing::Compatibility;
  int record_length = 128;  // Random only
};

class File {
 public:
  virtual ~File() = default;
  // Input: one whole line, without its CR LF or LF; failure 62 past the end.
  virtual Bytes read_line() = 0;
  // Input: one item as a comma-separated reader takes it: leading blanks
  // skipped, ends at a comma or the line end; a quoted item runs to the next
  // quote. Failure 62 past the end.
  virtual Bytes read_item() = 0;
  virtual bool at_end() = 0;
  // Output and Append: the bytes, in one write.
  virtual void write(BytesView bytes) = 0;
  virtual std::int64_t length() = 0;
  // Random: record `number`, counted from 1, of the record length; failure 63
  // for a number below 1 or a record beyond the end of the file.
  virtual Bytes get_record(std::int64_t number) = 0;
  virtual void put_record(std::int64_t number, BytesView record) = 0;
  // Whole-file lock (a write lock when the file is open for writing, a read
  // lock otherwise); failure 70 when another holder conflicts.
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::unique_ptr<File> open(const Bytes& name, const OpenRequest& request) = 0;
  // Creates `name` holding `contents` in one step, so no other node can ever
  // see it half written; false when it already exists.
  virtual bool create_exclusive(const Bytes& name, BytesView contents) = 0;
  // Find-first: true when an ordinary file (not a directory, not hidden)
  // matches; '*' and '?' allowed in the last part. Empty names match nothing.
  virtual bool find_first(const Bytes& pattern) = 0;
  virtual void remove(const Bytes& name) = 0;
};

// The real file system of the machine; names relative to the current directory.
std::unique_ptr<FileSystem> make_linux_file_system();

}  // namespace platform
