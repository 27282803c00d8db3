// A file system for tests that fails on demand.
//
// FaultyFileSystem wraps another FileSystem (normally the real one in a
// temporary folder) and passes every operation through, except those a test
// has told it to fail: fail(operation, part of the name, failure number,
// times) makes the next `times` matching operations throw Failure with that
// number instead of doing anything, so a lock conflict that clears after three
// tries is fail(FileOperation::Lock, "USERS", 70, 3), and one that never clears
// uses kAlways. It also records every operation it saw, in order, so a test can
// check what was opened, written or removed (or that nothing was written).
//
// Names are matched as given by the caller, letters in either case. Files it
// opens must not outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "morvane/platform/files/files.h"

namespace morvane::testing {

enum class FileOperation {
  Open,
  ReadLine,
  ReadItem,
  AtEnd,
  Write,
  Length,
  GetRecord,
  PutRecord,
  ReadWhole,
  WriteWhole,
  Lock,
  Unlock,
  Claim,
  Supplant,
  Release,
  FindFirst,
  Remove,
};

struct FileEvent {
  FileOperation operation;
  Bytes name;                     // the name the operation (or the opening of its file) was given
  platform::OpenRequest request;  // Open: the mode, access, sharing and record length asked for
  Bytes bytes;  // Write, PutRecord, WriteWhole, Claim, Supplant: the bytes to be written
  std::int64_t record = 0;   // GetRecord, PutRecord: the record number
  int injected_failure = 0;  // the failure number thrown instead of the operation, or 0
};

class FaultyFileSystem : public platform::FileSystem {
 public:
  static constexpr int kAlways = -1;

  explicit FaultyFileSystem(platform::FileSystem& inner) : inner_(inner) {}

  // The next `times` operations `operation` on a name containing
  // `name_substring` (letters in either case; empty = any name) throw
  // Failure(failure_number) without reaching the wrapped file system.
  // kAlways: every one of them. Rules are tried in the order they were given.
  void fail(FileOperation operation, const Bytes& name_substring, int failure_number,
            int times = 1);
  void clear_failures() { rules_.clear(); }

  const std::vector<FileEvent>& events() const { return events_; }
  void clear_events() { events_.clear(); }
  // How many operations `operation` on a name containing `name_substring` were seen.
  int count(FileOperation operation, const Bytes& name_substring = {}) const;
  // True when anything was asked that changes a file whose name contains
  // `name_substring`: opening for output or append, write, put_record,
  // claim, supplant, release or remove (asked, whether or not it then failed).
  bool wrote_to(const Bytes& name_substring = {}) const;

  std::unique_ptr<platform::File> open(const Bytes& name,
                                       const platform::OpenRequest& request) override;
  platform::FileClaim claim(const Bytes& name, BytesView contents) override;
  platform::FileClaim supplant(const Bytes& name, BytesView contents, BytesView seen) override;
  void release(const Bytes& name) override;
  bool find_first(const Bytes& pattern) override;
  std::string why_not_found(const Bytes& name) override { return inner_.why_not_found(name); }
  void remove(const Bytes& name) override;

  // Records the event and throws when a rule says so; used by the files it opens.
  void before(FileEvent event);

 private:
  struct Rule {
    FileOperation operation;
    Bytes name_substring;
    int failure_number;
    int times;
  };

  platform::FileSystem& inner_;
  std::vector<Rule> rules_;
  std::vector<FileEvent> events_;
};

}  // namespace morvane::testing
