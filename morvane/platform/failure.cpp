// Linux error numbers to the board's failure numbers.
//
// A missing folder in a path reaches here as ENOENT like a missing file; the
// file layer tells the two apart itself and reports 76 for the folder.
#include "morvane/platform/failure.h"

#include <cerrno>

namespace morvane::platform {

int failure_from_errno(int error_number) {
  switch (error_number) {
    case ENOENT: return failure::kFileNotFound;
    case ENOTDIR: return failure::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY:
    case ETXTBSY: return failure::kPathFileAccess;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return failure::kDiskFull;
    case EEXIST: return failure::kFileExists;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
    case ELOOP: return failure::kBadFileName;
    case EAGAIN:
    case EDEADLK:
    case ENOLCK: return failure::kPermissionDenied;
    case EMFILE:
    case ENFILE: return failure::kTooManyFiles;
    case EBADF: return failure::kBadFileMode;
    case ENXIO:
    case ENODEV: return failure::kDeviceUnavailable;
    default: return failure::kDeviceIo;
  }
}

}  // namespace morvane::platform
