// DOS wildcards and find-first on Linux.
#pragma once

#include <string>

#include "morvane/platform/bytes.h"

namespace morvane::platform {

// FileSystem::find_first on Linux: true when an ordinary, not hidden file in
// the pattern's folder matches its last part. '*' and '?' as DOS takes them,
// letters in either case; "NAME.*" also finds NAME without any extension, as
// DOS does ("*.*" finds every file); a '[' is an ordinary character of a DOS
// name.
bool find_first_match(const Bytes& pattern);

// Whether the folder entry `name` matches the last part of a find-first
// pattern, as find_first_match takes it.
bool matches_dos_pattern(const std::string& pattern, const std::string& name);

}  // namespace morvane::platform
