/*
 * Maps errno values, the file writer's causes, database read failures and file modes to short
 * phrases. The functions print nothing and keep no state: each returns a fragment, without a full
 * stop, that a caller puts behind a file name or a picture number. WriteFailureWords joins two of
 * these sources, taking the errno words when there is an error number and the writer's cause
 * otherwise.
 */
#include "cli/causes.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace cli {
namespace {

// strerror_r comes in two kinds: the GNU one returns the text, the POSIX one fills the
// buffer and returns 0.
[[maybe_unused]] const char* ErrorText(int /*result*/, const char* buffer) { return buffer; }
// Overload resolution on the type strerror_r returns picks the right one at compile time. The
// other is then never called, which is why both are marked as possibly unused.
[[maybe_unused]] const char* ErrorText(const char* text, const char* /*buffer*/) { return text; }

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new cause. The return after it serves values outside the enumeration.
std::string FrameworkCauseWords(platform::FileErrorCause cause) {
  using platform::FileErrorCause;
  switch (cause) {
    case FileErrorCause::None: return "no error";
    case FileErrorCause::Generic: return "unknown error";
    case FileErrorCause::FileNotFound: return "no such file or folder";
    case FileErrorCause::BadPath: return "invalid path";
    case FileErrorCause::TooManyOpenFiles: return "too many open files";
    case FileErrorCause::AccessDenied: return "permission denied";
    case FileErrorCause::InvalidFile: return "invalid file handle";
    case FileErrorCause::RemoveCurrentDir: return "it is the current folder";
    case FileErrorCause::DirectoryFull: return "the folder is full";
    case FileErrorCause::BadSeek: return "seek failed";
    case FileErrorCause::HardIO: return "input/output error";
    case FileErrorCause::SharingViolation: return "the file is in use";
    case FileErrorCause::LockViolation: return "the file is locked";
    case FileErrorCause::DiskFull: return "the disk is full";
    case FileErrorCause::EndOfFile: return "past the end of the file";
  }
  return "unknown error";
}

}  // namespace

std::string ErrnoWords(int error) {
  if (error == EISDIR) return "is a folder";  // as the rest of dxr-export's words name them
  char buffer[256] = "";
  std::string text = ErrorText(::strerror_r(error, buffer, sizeof buffer), buffer);
  // Besides giving some words for an unknown number, this makes sure that text[0] below is a real
  // character.
  if (text.empty()) text = "error " + std::to_string(error);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::string WriteFailureWords(const platform::WriteResult& written) {
  return "cannot be written: " +
         (written.error != 0 ? ErrnoWords(written.error) : FrameworkCauseWords(written.cause));
}

// The default also takes ReadFailure::None, so callers must test for a failure before they ask for
// words.
std::string ReadFailureWords(ReadFailure failure) {
  switch (failure) {
    case ReadFailure::EntryCut: return "its record entry lies past the end of the file";
    case ReadFailure::BadOffset: return "its record entry points 2 GiB or more into the file";
    case ReadFailure::NoSuchPicture: return "it is past the end of the database";
    default: return "the database cannot be read";
  }
}

std::string PastTheEndWords() { return "it lies past the end of the file"; }

std::string CutShortWords(std::size_t missing) {
  return "its last " + std::to_string(missing) +
         " bytes are past the end of the file and show black";
}

// The last arm is reached by whatever the others do not match, a regular file included, so the
// caller must have ruled that out first.
std::string NotRegularFileWords(mode_t mode) {
  return S_ISDIR(mode)                      ? "is a folder"
         : S_ISFIFO(mode)                   ? "is a FIFO"
         : S_ISSOCK(mode)                   ? "is a socket"
         : (S_ISCHR(mode) || S_ISBLK(mode)) ? "is a device"
                                            : "is not a regular file";
}

}  // namespace cli
