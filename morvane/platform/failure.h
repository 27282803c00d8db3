// Failures raised by the platform layers.
//
// A platform operation that fails throws Failure with the failure number the
// toolkit's failure trap decides by. The numbers are the board's own failure
// numbers; the ones below are all the platform raises (the README lists them
// with the Linux conditions behind each).
#pragma once

#include <stdexcept>
#include <string>

namespace morvane::platform {

namespace failure {
inline constexpr int kIllegalFunctionCall = 5;  // a text cut or a value out of its range
inline constexpr int kOverflow = 6;             // a number too large for a 16-bit integer
inline constexpr int kOutOfMemory = 7;          // a program ran out of memory
inline constexpr int kPortTimeout = 24;         // CD, DSR or CTS stayed down
inline constexpr int kFieldOverflow = 50;       // a record shorter than its field map
inline constexpr int kInternalError = 51;       // any other unexpected failure inside a program
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;  // bad file mode, or file not open
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIo = 57;
inline constexpr int kFileExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kBufferOverflow = 69;
inline constexpr int kPermissionDenied = 70;  // lock conflict on a shared file
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kSharedMemory = 90;  // the shared tracking flag cannot be reached
}  // namespace failure

class Failure : public std::runtime_error {
 public:
  explicit Failure(int number, const std::string& detail = {})
      : std::runtime_error("failure " + std::to_string(number) +
                           (detail.empty() ? "" : ": " + detail)),
        number_(number),
        detail_(detail) {}
  int number() const { return number_; }
  // What failed, for a person: the file or device and the system's error text.
  const std::string& detail() const { return detail_; }

 private:
  int number_;
  std::string detail_;
};

// Maps an errno value of a file operation to a failure number.
int failure_from_errno(int error_number);

}  // namespace morvane::platform
