// The file layer: the DOS file services the toolkit's channels #1 and #2 use.
//
// Opening modes are the ones the board's files need: text input by whole
// lines or by comma-separated items (as a BASIC reader reads them), output,
// append, and fixed-record files with a record length. Every operation that
// fails throws Failure with the failure number (53 not found, 54 bad file
// mode, 61 disk full, 62 input past end or no such record, 63 a record length
// below 1, 64 bad name, 70 lock conflict, 75 access, 76 path not found).
//
// Names are DOS names: case-insensitive. A name that does not exist as given
// is matched part by part, case-insensitively, in its folder, so a board moved
// to Linux finds pcboard.sys when its configuration says PCBOARD.SYS. New
// files are created with the name as given, in the folder found. A DOS
// backslash counts as a folder separator and trailing blanks are dropped when
// the name does not exist exactly as given; drive letters are not translated.
//
// Text input: lines end in CR LF or LF, so files written by DOS and by Linux
// tools read the same; a Ctrl-Z (0x1A) ends the input, as DOS's end-of-file
// mark; the last line needs no line end. What a file holds never sets how
// much memory reading it takes: a line or an item longer than kLongestLine
// is failure 6, and a read past a file's input bound (OpenRequest) too.
//
// Locks are whole-file POSIX record locks (open-file-description locks where
// the system has them), which network file systems carry between machines.
// Sharing modes have no Linux counterpart: both open the file plainly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "morvane/platform/bytes.h"

namespace morvane::platform {

// The longest line or item an Input file gives: the longest text the door
// holds (its length is a 16-bit count), as long as a PCBOARD.SYS may be.
inline constexpr std::size_t kLongestLine = 32767;
// The longest file read_whole() gives: a door's own data file, held whole.
inline constexpr std::int64_t kLongestWholeFile = std::int64_t{1} << 20;

enum class FileMode { Input, Output, Append, Random };
enum class FileAccess { Unspecified, Read, ReadWrite };
enum class FileSharing { Compatibility, DenyNone };

// Access by mode:
//   Input:  Read/Unspecified read-only; ReadWrite read-write (for a write lock).
//   Output: created or emptied; Append: created when missing, written at the
//           end. Read access is failure 54 for both.
//   Random: Read read-only (53 when missing); ReadWrite read-write, created
//           when missing; Unspecified as ReadWrite, or read-only when the file
//           cannot be written, as DOS does.
// create_missing false: a missing file is failure 53 in every mode, never
// created (a file that must be the board's own, such as PCBOARD.SYS).
struct OpenRequest {
  FileMode mode = FileMode::Input;
  FileAccess access = FileAccess::Unspecified;
  FileSharing sharing = FileSharing::Compatibility;
  int record_length = 128;  // Random only; below 1 every record is failure 63
  bool create_missing = true;
  // Input: the most bytes the reads may take from the start of the file, for
  // a file whose lines or items the door keeps; a read that needs a byte
  // beyond is failure 6. 0: no bound (a file read a line at a time and let
  // go, such as a text shown to the caller).
  std::int64_t input_bound = 0;
};

// What FileSystem::claim found.
struct FileClaim {
  enum class Outcome {
    kCreated,        // made anew: this run holds it
    kTakenOver,      // left by a run that has ended: this run holds it now
    kHeldElsewhere,  // a live run holds it
    kGone,           // there for the create, gone by the look: to be claimed again
  };
  Outcome outcome = Outcome::kGone;
  // kTakenOver: what the ended run had written; kHeldElsewhere: the file's
  // contents as its live holder wrote them (empty while it is being made).
  Bytes contents;
};

// An operation the file's mode does not allow is failure 54.
class File {
 public:
  virtual ~File() = default;
  // Input: one whole line, without its CR LF or LF (a lone CR inside a line
  // is kept); failure 62 past the end, 6 when longer than kLongestLine.
  virtual Bytes read_line() = 0;
  // Input: one item as a comma-separated reader takes it: leading blanks and
  // tabs skipped, ends at a comma or the line end, trailing blanks and tabs
  // dropped; an empty line is one empty item. An item that begins with a
  // double quote runs to the next double quote (or the line end) and keeps
  // its blanks and commas; what follows it up to the next comma or line end
  // is dropped. Failure 62 past the end, 6 when longer than kLongestLine.
  virtual Bytes read_item() = 0;
  // Input: true when no byte is left before the end of the file (or Ctrl-Z).
  virtual bool at_end() = 0;
  // Output and Append: the bytes, in one write; on an Append file entries
  // written at the same moment by other nodes never interleave.
  virtual void write(BytesView bytes) = 0;
  // Any mode: the size of the file in bytes.
  virtual std::int64_t length() = 0;
  // Random: record `number`, counted from 1, of the record length; failure 62
  // for a number below 1 or a record starting at or beyond the end of the
  // file. A last record cut short comes back padded with NUL bytes.
  virtual Bytes get_record(std::int64_t number) = 0;
  // Random: writes exactly one record length of bytes at record `number`,
  // cut or padded with NUL bytes; failure 62 for a number below 1.
  virtual void put_record(std::int64_t number, BytesView record) = 0;
  // Random: every byte of the file from its start, whatever the record
  // length; failure 6 for a file longer than kLongestWholeFile.
  virtual Bytes read_whole() = 0;
  // Random, open for writing: the file made to hold exactly `bytes`, from
  // its start (cut or grown to their length).
  virtual void write_whole(BytesView bytes) = 0;
  // Whole-file lock (a write lock when the file is open for writing, a read
  // lock otherwise); failure 70 when another holder conflicts.
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::unique_ptr<File> open(const Bytes& name, const OpenRequest& request) = 0;
  // Claims `name` for this run, as the node lock does: creates it holding
  // `contents` in one step, so no other node can ever see it half written
  // and of nodes creating it at once exactly one succeeds; or, when it is
  // there but the run that held it has ended (however it ended, on this
  // machine or another sharing the folder), takes it over and rewrites it
  // with `contents`, exactly one of the nodes doing so at once. This run then
  // holds it until release() or its end, however it ends: the system lets go
  // of it then, and a signal that ends the run removes it. A file held by a
  // live run is left as it is. Failure 70 when another node is writing or
  // reading the file this moment (to be retried).
  virtual FileClaim claim(const Bytes& name, BytesView contents) = 0;
  // Takes `name` from the live run that holds it, as the node lock does from
  // this node's earlier run: when the file there still holds `seen` (as
  // claim() found it), a new file holding `contents` and held by this run
  // takes its place in one step. The earlier run keeps the file it had, no
  // longer under that name, so its end removes nothing of this run's.
  // kTakenOver (contents: `seen`), or kGone when the file has gone or
  // changed since (to be claimed again).
  virtual FileClaim supplant(const Bytes& name, BytesView contents, BytesView seen) = 0;
  // Removes the file this run claimed as `name` and lets go of it; nothing
  // when the file there is no longer the one claimed (gone, or another's).
  virtual void release(const Bytes& name) = 0;
  // Find-first: true when an ordinary file matches: not a directory or
  // device, and not hidden (a name starting with '.'). '*' and '?' are
  // allowed in the last part, letters match in either case, and "NAME.*"
  // also finds NAME without an extension. Empty names match nothing; a
  // missing folder matches nothing.
  virtual bool find_first(const Bytes& pattern) = 0;
  // Why find-first finds no file `name`, for a person: the path and the
  // system's error text ("KRAVMSGS.CFG: No such file or directory"), or what
  // stands there instead of an ordinary file. The default knows no more than
  // the name.
  virtual std::string why_not_found(const Bytes& name) { return name + ": not found"; }
  // Deletes the file; failure 53 when it does not exist.
  virtual void remove(const Bytes& name) = 0;
};

// The real file system of the machine; names relative to the current directory.
std::unique_ptr<FileSystem> make_linux_file_system();

}  // namespace morvane::platform
