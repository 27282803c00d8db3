// DOS names on Linux: case-insensitive lookup, backslashes, trailing blanks.
#include "morvane/platform/files/dos_names_linux.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "morvane/platform/failure.h"

namespace morvane::platform {
namespace {

// stat follows symbolic links, so a link to a folder counts as one; a failed stat of whatever
// cause counts as no folder.
bool is_directory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

char lower_ascii(char c) {
  // Independent of the locale: bytes outside A to Z, such as those of a UTF-8 letter, come back
  // unchanged and so must match exactly.
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  }
  return true;
}

}  // namespace

bool path_exists(const std::string& path) {
  struct stat status;
  // lstat does not follow a link, so even a dangling link exists here and resolve keeps its name
  // instead of looking for another spelling.
  return ::lstat(path.c_str(), &status) == 0;
}

std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
  // A folder that can't be opened looks the same as an empty one, so resolve takes the part sought
  // in it as missing.
  if (directory == nullptr) return names;
  while (dirent* entry = ::readdir(directory)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(directory);
  // readdir gives no fixed order; resolve takes the first match, so with both "Data" and "data"
  // present, "DATA" finds "Data".
  std::sort(names.begin(), names.end());
  return names;
}

std::string join(const std::string& folder, const std::string& part) {
  if (folder.empty()) return part;
  if (folder.back() == '/') return folder + part;
  return folder + "/" + part;
}

void check_name(const Bytes& name) {
  if (name.empty()) throw Failure(failure::kBadFileName, "empty file name");
  if (name.find('\0') != Bytes::npos) throw Failure(failure::kBadFileName, "NUL in file name");
}

std::string resolve(const Bytes& name) {
  if (path_exists(name)) return name;
  std::string path = name;
  // A DOS name never ends in blanks; a blank-padded field names the file
  // without them.
  while (path.size() > 1 && path.back() == ' ') path.pop_back();
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path != name && path_exists(path)) return path;

  std::vector<std::string> parts;
  std::size_t start = 0;
  // With <=, a trailing slash still yields a last, empty part; after the last part start is size +
  // 1, which ends the loop.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string resolved = path[0] == '/' ? "/" : "";
  bool missing = false;
  for (const std::string& part : parts) {
    if (part.empty()) continue;  // leading, doubled or trailing slash
    std::string candidate = join(resolved, part);
    // Once a part is missing nothing below it can exist, so later parts are joined without a look
    // at the disk.
    if (!missing && part != "." && part != ".." && !path_exists(candidate)) {
      std::string found;
      for (const std::string& entry : folder_entries(resolved)) {
        if (same_ignoring_case(entry, part)) {
          found = entry;
          break;
        }
      }
      if (found.empty()) {
        missing = true;  // the rest of the name stays as given
      } else {
        candidate = join(resolved, found);
      }
    }
    resolved = std::move(candidate);
  }
  // The walk skipped the empty last part, so its slash is put back: with "data" on disk,
  // "DATA\NEW\" becomes "data/NEW/". The size test keeps "/" from doubling.
  if (path.size() > 1 && path.back() == '/') resolved += '/';
  return resolved;
}

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  // The root stays "/", since an empty folder means the current directory.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string last_part(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void fail_on(int error_number, const std::string& path) {
  int number = failure_from_errno(error_number);
  // ENOENT alone doesn't tell whether the file or its folder is missing, so the folder is looked
  // at.
  if (error_number == ENOENT) {
    std::string folder = folder_of(path);
    if (!folder.empty() && !is_directory(folder)) number = failure::kPathNotFound;
  }
  throw Failure(number, path + ": " + std::strerror(error_number));
}

}  // namespace morvane::platform
