// Writing the node's folder; see the header.
#include "adapter/node_folder_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "morvane/platform/descriptor_linux.h"

namespace morvane::adapter {

namespace {

[[noreturn]] void fail(const std::string& path, int error) {
  throw FolderError(path + ": " + std::strerror(error));
}

// The mode open() would give a new file.
mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// One file on its way in: the temporary that is renamed over `final_path`,
// or removed when it never gets there.
class Replacement {
 public:
  Replacement(const std::string& folder, std::string final_path)
      : final_path_(std::move(final_path)), temporary_(folder + "/.morvane-XXXXXX") {
    fd_.reset(mkostemp(temporary_.data(), O_CLOEXEC));
    if (!fd_.valid()) fail(folder, errno);
    if (fchmod(fd_.get(), new_file_mode()) != 0) fail(temporary_, errno);
  }
  ~Replacement() {
    fd_.reset();
    // A temporary that cannot be removed is left: the failure that brought
    // the run here is the one told.
    if (!renamed_) (void)unlink(temporary_.c_str());
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  void write_at(off_t offset, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t count = pwrite(fd_.get(), bytes.data() + done, bytes.size() - done,
                             offset + static_cast<off_t>(done));
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) fail(final_path_, count < 0 ? errno : ENOSPC);
      done += static_cast<std::size_t>(count);
    }
  }

  // Closed here, not by the owner, since a lost write may be told only now.
  void finish() {
    if (close(fd_.release()) != 0) fail(final_path_, errno);
  }

  void put_in_place() {
    if (rename(temporary_.c_str(), final_path_.c_str()) != 0) fail(final_path_, errno);
    renamed_ = true;
  }

 private:
  std::string final_path_;
  std::string temporary_;
  platform::UniqueDescriptor fd_;
  bool renamed_ = false;
};

}  // namespace

void write_node_folder(const std::string& folder, const NodeFiles& files,
                       const std::string& config_name) {
  Replacement drop(folder, folder + "/PCBOARD.SYS");
  Replacement data(folder, folder + "/PCBOARD.DAT");
  Replacement users(folder, folder + "/USERS");
  Replacement config(folder, folder + "/" + config_name);
  drop.write_at(0, files.pcboard_sys);
  data.write_at(0, files.pcboard_dat);
  users.write_at(static_cast<off_t>(files.record - 1) * kUsersRecordLength, files.users_record);
  config.write_at(0, files.configuration);
  for (Replacement* file : {&drop, &data, &users, &config}) file->finish();
  for (Replacement* file : {&drop, &data, &users, &config}) file->put_in_place();
}

}  // namespace morvane::adapter
