// DOS names on Linux: how a name the board gives becomes a path on disk.
//
// A name is first tried exactly as given. When it does not exist, its
// trailing blanks are dropped (a blank-padded field of a board file), a DOS
// backslash is taken as a folder separator, and the name is walked part by
// part from the root (absolute names) or the current directory, each missing
// part matched case-insensitively (ASCII letters only) among the entries of
// its folder; the first match in byte order wins, so the choice is the same
// on every run. A name that matches nothing keeps its missing parts as given,
// so a new file is created in the folder found, under the name as given.
//
// The pieces of the Linux file layer (files_linux.cpp, dos_wildcards_linux,
// file_readers_linux, record_locks_linux, atomic_create_linux) share these.
#pragma once

#include <string>
#include <vector>

#include "morvane/platform/bytes.h"

namespace morvane::platform {

bool path_exists(const std::string& path);

// A name the file layer can hand to the system: not empty and without NUL
// bytes (a NUL would silently cut the name short); failure 64 otherwise.
void check_name(const Bytes& name);

// The name as it exists on disk, or with its missing parts as given.
std::string resolve(const Bytes& name);

// The entries of a folder ("" = current directory), sorted by bytes.
std::vector<std::string> folder_entries(const std::string& folder);

std::string join(const std::string& folder, const std::string& part);
// The folder part of a path ("" for none, "/" for the root) and its last part.
std::string folder_of(const std::string& path);
std::string last_part(const std::string& path);

// The failure for an errno of an operation on `path`: a missing folder in the
// path is "path not found" rather than "file not found".
[[noreturn]] void fail_on(int error_number, const std::string& path);

}  // namespace morvane::platform
