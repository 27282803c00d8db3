// An open file on Linux: the text, item and record readers and the writer.
//
// Text files written by DOS (CR LF) and by Linux tools (LF) read the same. A
// Ctrl-Z byte (0x1A) ends the input, as DOS's end-of-file mark. A lone CR
// inside a line is data; a CR that is the very last byte of the file is taken
// as a line end cut short.
#pragma once

#include <memory>
#include <string>

#include "morvane/platform/descriptor_linux.h"
#include "morvane/platform/files/files.h"

namespace morvane::platform {

// The File for an open descriptor (which it then owns), opened at the
// resolved path as request asks; writable says whether the descriptor was
// opened for writing.
std::unique_ptr<File> make_open_file(UniqueDescriptor descriptor, std::string path,
                                     const OpenRequest& request, bool writable);

}  // namespace morvane::platform
