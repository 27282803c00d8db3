// The failing file system for tests: passes through, records, and throws the
// failures it was told to.
#include "morvane/testing/fake_files.h"

#include <algorithm>

#include "morvane/platform/failure.h"

namespace morvane::testing {
namespace {

// Only A to Z change, so bytes above 127 have to match exactly.
char lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool contains_ignoring_case(const Bytes& name, const Bytes& part) {
  auto same = [](char a, char b) { return lower_ascii(a) == lower_ascii(b); };
  // An empty part is found at the very start, so it matches any name of at least one character.
  return std::search(name.begin(), name.end(), part.begin(), part.end(), same) != name.end();
}

// An open file that reports each call to its file system before passing it on. When a rule makes
// before() throw, the wrapped file is never reached, so its contents and locks stay as they were.
class FaultyFile : public platform::File {
 public:
  FaultyFile(FaultyFileSystem& files, Bytes name, std::unique_ptr<platform::File> inner)
      : files_(files), name_(std::move(name)), inner_(std::move(inner)) {}

  Bytes read_line() override {
    see(FileOperation::ReadLine);
    return inner_->read_line();
  }
  Bytes read_item() override {
    see(FileOperation::ReadItem);
    return inner_->read_item();
  }
  bool at_end() override {
    see(FileOperation::AtEnd);
    return inner_->at_end();
  }
  void write(BytesView bytes) override {
    see(FileOperation::Write, bytes);
    inner_->write(bytes);
  }
  std::int64_t length() override {
    see(FileOperation::Length);
    return inner_->length();
  }
  Bytes get_record(std::int64_t number) override {
    see(FileOperation::GetRecord, {}, number);
    return inner_->get_record(number);
  }
  void put_record(std::int64_t number, BytesView record) override {
    see(FileOperation::PutRecord, record, number);
    inner_->put_record(number, record);
  }
  Bytes read_whole() override {
    see(FileOperation::ReadWhole);
    return inner_->read_whole();
  }
  void write_whole(BytesView bytes) override {
    see(FileOperation::WriteWhole, bytes);
    inner_->write_whole(bytes);
  }
  void lock() override {
    see(FileOperation::Lock);
    inner_->lock();
  }
  void unlock() override {
    see(FileOperation::Unlock);
    inner_->unlock();
  }

 private:
  // The event carries the name the file was opened with, so a rule for Lock or Write matches on
  // that name. The bytes are copied, since the event is kept after the caller's view may have
  // ended.
  void see(FileOperation operation, BytesView bytes = {}, std::int64_t record = 0) {
    FileEvent event{operation, name_, {}, Bytes(bytes), record, 0};
    files_.before(std::move(event));
  }

  FaultyFileSystem& files_;
  Bytes name_;
  std::unique_ptr<platform::File> inner_;
};

}  // namespace

void FaultyFileSystem::fail(FileOperation operation, const Bytes& name_substring,
                            int failure_number, int times) {
  // Rules add up, and a second rule for the same operation and name does not replace the first.
  // Given Lock 70 once and then Lock 75 once, the first lock fails with 70, the second with 75,
  // and the third goes through.
  rules_.push_back(Rule{operation, name_substring, failure_number, times});
}

void FaultyFileSystem::before(FileEvent event) {
  for (Rule& rule : rules_) {
    // A rule at 0 is used up but stays in the list; it is passed over so that a later rule can
    // match.
    if (rule.operation != event.operation || rule.times == 0) continue;
    if (!contains_ignoring_case(event.name, rule.name_substring)) continue;
    // Only a positive count goes down. kAlways is -1, so it never reaches 0 and the rule keeps
    // firing.
    if (rule.times > 0) --rule.times;
    event.injected_failure = rule.failure_number;
    // The name is copied first because the event is moved away before the message is built.
    Bytes name = event.name;
    // The event is recorded before the throw, so count() and wrote_to() see failed operations too.
    // The throw also ends the search: one operation uses up one rule at most.
    events_.push_back(std::move(event));
    throw platform::Failure(rule.failure_number, name + ": injected");
  }
  events_.push_back(std::move(event));
}

int FaultyFileSystem::count(FileOperation operation, const Bytes& name_substring) const {
  return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const FileEvent& e) {
    return e.operation == operation && contains_ignoring_case(e.name, name_substring);
  }));
}

bool FaultyFileSystem::wrote_to(const Bytes& name_substring) const {
  return std::any_of(events_.begin(), events_.end(), [&](const FileEvent& e) {
    if (!contains_ignoring_case(e.name, name_substring)) return false;
    switch (e.operation) {
      // Opening for output or append counts by itself. A file opened in another mode counts only
      // when a later operation on it is one of those below.
      case FileOperation::Open:
        return e.request.mode == platform::FileMode::Output ||
               e.request.mode == platform::FileMode::Append;
      case FileOperation::Write:
      case FileOperation::PutRecord:
      case FileOperation::WriteWhole:
      case FileOperation::Claim:
      case FileOperation::Supplant:
      case FileOperation::Release:
      case FileOperation::Remove: return true;
      default: return false;
    }
  });
}

std::unique_ptr<platform::File> FaultyFileSystem::open(const Bytes& name,
                                                       const platform::OpenRequest& request) {
  // If the wrapped open itself fails, the event is already recorded, with injected_failure still
  // 0, which tells a real failure from an injected one.
  before(FileEvent{FileOperation::Open, name, request, {}, 0, 0});
  return std::make_unique<FaultyFile>(*this, name, inner_.open(name, request));
}

platform::FileClaim FaultyFileSystem::claim(const Bytes& name, BytesView contents) {
  before(FileEvent{FileOperation::Claim, name, {}, Bytes(contents), 0, 0});
  return inner_.claim(name, contents);
}

platform::FileClaim FaultyFileSystem::supplant(const Bytes& name, BytesView contents,
                                               BytesView seen) {
  // Only the new contents are recorded; `seen` goes to the wrapped file system without a trace in
  // the event.
  before(FileEvent{FileOperation::Supplant, name, {}, Bytes(contents), 0, 0});
  return inner_.supplant(name, contents, seen);
}

void FaultyFileSystem::release(const Bytes& name) {
  before(FileEvent{FileOperation::Release, name, {}, {}, 0, 0});
  inner_.release(name);
}

bool FaultyFileSystem::find_first(const Bytes& pattern) {
  // The pattern stands as the event's name, so a rule has to match the pattern's own text: one for
  // "USERS" does not fire on "*.DAT".
  before(FileEvent{FileOperation::FindFirst, pattern, {}, {}, 0, 0});
  return inner_.find_first(pattern);
}

void FaultyFileSystem::remove(const Bytes& name) {
  before(FileEvent{FileOperation::Remove, name, {}, {}, 0, 0});
  inner_.remove(name);
}

}  // namespace morvane::testing
