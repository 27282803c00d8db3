// A door's own shared files; see the header.
#include "morvane/toolkit/door_files.h"

#include "morvane/platform/files/files.h"
#include "morvane/toolkit/failure_trap.h"
#include "morvane/toolkit/session_state.h"

namespace morvane::toolkit {

namespace {

using platform::FileAccess;
using platform::FileMode;
using platform::OpenRequest;

// The file open on channel #2 and locked, or nothing when reading a file
// that does not exist.
platform::File* open_locked(Session& s, const Bytes& name, int step_label, bool to_change,
                            int record_length) {
  // Other nodes may open the file at the same time; it is the lock taken below that keeps them
  // apart.
  OpenRequest request{FileMode::Random, to_change ? FileAccess::ReadWrite : FileAccess::Read,
                      platform::FileSharing::DenyNone, record_length, to_change};
  std::unique_ptr<platform::File>& channel = s.state().channel2;
  // There is one channel for all these calls, so a file still open on it is closed here and a
  // pointer from an earlier open_locked is dead.
  channel.reset();
  // Only a read may find the file missing; run_step then gives false and the caller answers with
  // empty bytes or NULs.
  s.ERRMODE = to_change ? error_mode::kNone : error_mode::kSkipMissing;
  const bool opened = run_step(s, step_label, [&] { channel = s.pc.files.open(name, request); });
  if (!opened) {
    s.ERRMODE = error_mode::kNone;
    return nullptr;
  }
  s.ERRMODE = error_mode::kRetryLocks;  // another node may hold it this moment
  // Counted afresh for each lock, so that tries spent on an earlier one do not shorten this wait.
  s.RETRIES = 0;
  run_step(s, step_label, [&] { channel->lock(); });
  // Retrying is for the lock alone; the reads and writes that follow run in the plain mode.
  s.ERRMODE = error_mode::kNone;
  return channel.get();
}

void let_go(Session& s, int step_label) {
  run_step(s, step_label, [&] { s.state().channel2->unlock(); });
  s.state().channel2.reset();
}

// Record `number` of the open file, or NUL bytes when it lies beyond the end.
Bytes record_of(Session& s, platform::File& file, int record_length, std::int64_t number,
                int step_label) {
  // A negative length is taken as 0, as it would turn into a huge size in the cast.
  Bytes record(static_cast<std::size_t>(record_length > 0 ? record_length : 0), '\0');
  run_step(s, step_label, [&] {
    // A number below 1 or a record length below 1 is the file layer's failure.
    if (number < 1 || record_length < 1) file.get_record(number);
    // Rounded up so that a partly filled last record counts: 250 bytes in records of 100 make (250
    // + 99) / 100 = 3. Record 3 is read, while record 4 fails the test below and stays NULs.
    const std::int64_t records = (file.length() + record_length - 1) / record_length;
    if (number - 1 < records) record = file.get_record(number);
  });
  return record;
}

}  // namespace

Bytes read_shared_file(Session& s, const Bytes& name, int step_label) {
  platform::File* file = open_locked(s, name, step_label, false, 1);
  // A missing file reads the same as an empty one.
  if (file == nullptr) return {};
  Bytes all;
  run_step(s, step_label, [&] { all = file->read_whole(); });
  let_go(s, step_label);
  return all;
}

void change_shared_file(Session& s, const Bytes& name, int step_label,
                        const std::function<void(Bytes&)>& change) {
  platform::File* file = open_locked(s, name, step_label, true, 1);
  Bytes all;
  run_step(s, step_label, [&] { all = file->read_whole(); });
  // Called with the lock held from before the read until after the write, so no other node that
  // locks the file can change it in between. It runs outside run_step, being no file step.
  change(all);
  run_step(s, step_label, [&] { file->write_whole(all); });
  let_go(s, step_label);
}

Bytes read_shared_record(Session& s, const Bytes& name, int record_length, std::int64_t number,
                         int step_label) {
  platform::File* file = open_locked(s, name, step_label, false, record_length);
  // The same answer as for a record beyond the end.
  if (file == nullptr) return Bytes(static_cast<std::size_t>(std::max(record_length, 0)), '\0');
  Bytes record = record_of(s, *file, record_length, number, step_label);
  let_go(s, step_label);
  return record;
}

void change_shared_record(Session& s, const Bytes& name, int record_length, std::int64_t number,
                          int step_label, const std::function<void(Bytes&)>& change) {
  platform::File* file = open_locked(s, name, step_label, true, record_length);
  Bytes record = record_of(s, *file, record_length, number, step_label);
  // A record beyond the end arrives here as NULs and is then put at its number like any other.
  change(record);
  run_step(s, step_label, [&] { file->put_record(number, record); });
  let_go(s, step_label);
}

}  // namespace morvane::toolkit
