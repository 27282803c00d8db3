// A file system in memory, for the fuzzers of the board's files: no folder,
// no file on disk, so a start-up costs what the toolkit does and no more.
//
// Each file opened is read and written by the real file layer's readers
// and writer (file_readers_linux) straight from and into the bytes held, so
// what is fuzzed is the code a door runs, with no system call.
// Names are looked up as given, else with their letters in either case, a
// backslash taken as a slash and trailing blanks dropped, as the real layer
// finds DOS names; there are no folders.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "morvane/platform/files/files.h"

namespace morvane::fuzzing {

class MemoryFileSystem : public platform::FileSystem {
 public:
  // The files held, by name.
  std::map<std::string, std::string> files;
  // True once anything was asked that changes a file: opening for output or
  // append, a write, a put_record, a claim, a release or a remove (asked,
  // whether or not it then failed), as FaultyFileSystem::wrote_to tells.
  bool asked_to_write = false;

  std::unique_ptr<platform::File> open(const Bytes& name,
                                       const platform::OpenRequest& request) override;
  platform::FileClaim claim(const Bytes& name, BytesView contents) override;
  platform::FileClaim supplant(const Bytes& name, BytesView contents, BytesView seen) override;
  void release(const Bytes& name) override;
  bool find_first(const Bytes& pattern) override;
  std::string why_not_found(const Bytes& name) override;
  void remove(const Bytes& name) override;

 private:
  // The name a file of the store has for `name`; `name` itself when none.
  std::string found(const Bytes& name) const;

  std::set<std::string> held_;  // the names this run has claimed
};

}  // namespace morvane::fuzzing
