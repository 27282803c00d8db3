// DOS wildcards and find-first on Linux, by fnmatch(3) on the entries of the
// folder the pattern names (found as any DOS name is).
#include "morvane/platform/files/dos_wildcards_linux.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "morvane/platform/files/dos_names_linux.h"

namespace morvane::platform {

bool matches_dos_pattern(const std::string& pattern, const std::string& name) {
  std::string escaped;
  for (char c : pattern) {
    if (c == '[' || c == ']') escaped.push_back('\\');
    escaped.push_back(c);
  }
  if (::fnmatch(escaped.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  if (escaped.size() >= 2 && escaped.compare(escaped.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos) {
    escaped.resize(escaped.size() - 2);
    return ::fnmatch(escaped.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
  }
  return false;
}

bool find_first_match(const Bytes& pattern) {
  std::string path = pattern.substr(0, pattern.find('\0'));
  while (!path.empty() && path.back() == ' ') path.pop_back();
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string wanted = last_part(path);
  if (wanted.empty()) return false;
  // A plain name that exists exactly as given needs no look through its
  // folder (the usual case: the board's own names, as its files give them).
  struct stat status;
  if (wanted.find_first_of("*?") == std::string::npos && wanted[0] != '.' &&
      ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
    return true;
  std::string folder = folder_of(path);
  if (!folder.empty()) folder = resolve(folder);
  for (const std::string& entry : folder_entries(folder)) {
    if (entry[0] == '.') continue;  // hidden
    if (!matches_dos_pattern(wanted, entry)) continue;
    if (::stat(join(folder, entry).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      return true;
    }
  }
  return false;
}

}  // namespace morvane::platform
