#include "platform/file_error.h"

#include <cerrno>

#include "platform/prompts.h"

namespace platform {

std::string FileErrorText(FileErrorCause cause, const std::string& fileName) {
  const char* format = "";
  switch (cause) {
    case FileErrorCause::None: format = "No error occurred."; break;
    case FileErrorCause::Generic: format = "An unknown error occurred while accessing %1."; break;
    case FileErrorCause::FileNotFound: format = "%1 was not found."; break;
    case FileErrorCause::BadPath: format = "%1 contains an invalid path."; break;
    case FileErrorCause::TooManyOpenFiles:
      format = "%1 could not be opened because there are too many open files.";
      break;
    case FileErrorCause::AccessDenied: format = "Access to %1 was denied."; break;
    case FileErrorCause::InvalidFile:
      format = "An invalid file handle was associated with %1.";
      break;
    case FileErrorCause::RemoveCurrentDir:
      format = "%1 could not be removed because it is the current directory.";
      break;
    case FileErrorCause::DirectoryFull:
      format = "%1 could not be created because the directory is full.";
      break;
    case FileErrorCause::BadSeek: format = "Seek failed on %1"; break;
    case FileErrorCause::HardIO:
      format = "A hardware I/O error was reported while accessing %1.";
      break;
    case FileErrorCause::SharingViolation:
      format = "A sharing violation occurred while accessing %1.";
      break;
    case FileErrorCause::LockViolation:
      format = "A locking violation occurred while accessing %1.";
      break;
    case FileErrorCause::DiskFull: format = "Disk full while accessing %1."; break;
    case FileErrorCause::EndOfFile:
      format = "An attempt was made to access %1 past its end.";
      break;
  }
  const std::string name = fileName.empty() ? std::string("an unnamed file") : fileName;
  std::string text = format;
  const std::string::size_type at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}

// errno                                  cause
// ENOENT                                 file not found (bad path when creating)
// ENOTDIR, ENAMETOOLONG, ELOOP, EINVAL,
//   EISDIR, EXDEV                        bad path
// EMFILE, ENFILE                         too many open files
// EACCES, EPERM, EROFS                   access denied
// EBADF                                  invalid file handle
// EMLINK                                 directory full
// ESPIPE                                 bad seek
// EIO, ENXIO, ENODEV                     hardware I/O error
// EBUSY, ETXTBSY, EAGAIN / EWOULDBLOCK   sharing violation (the file is in use)
// ENOLCK, EDEADLK                        locking violation
// ENOSPC, EDQUOT, EFBIG                  disk full
// anything else                          generic
FileErrorCause CauseFromErrno(int error) {
  switch (error) {
    case 0: return FileErrorCause::None;
    case ENOENT: return FileErrorCause::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case EISDIR:
    case EXDEV: return FileErrorCause::BadPath;
    case EMFILE:
    case ENFILE: return FileErrorCause::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS: return FileErrorCause::AccessDenied;
    case EBADF: return FileErrorCause::InvalidFile;
    case EMLINK: return FileErrorCause::DirectoryFull;
    case ESPIPE: return FileErrorCause::BadSeek;
    case EIO:
    case ENXIO:
    case ENODEV: return FileErrorCause::HardIO;
#if EAGAIN != EWOULDBLOCK
    case EWOULDBLOCK:
#endif
    case EAGAIN:
    case EBUSY:
    case ETXTBSY: return FileErrorCause::SharingViolation;
    case ENOLCK:
    case EDEADLK: return FileErrorCause::LockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileErrorCause::DiskFull;
    default: return FileErrorCause::Generic;
  }
}

// When a file is being created, a missing name means a folder on the way is missing.
FileErrorCause CauseFromCreateErrno(int error) {
  return error == ENOENT ? FileErrorCause::BadPath : CauseFromErrno(error);
}

std::string CFileException::GetErrorMessage(std::size_t bufferSize) const {
  std::string text = FileErrorText(m_cause, m_fileName);
  const std::size_t room = bufferSize == 0 ? 0 : bufferSize - 1;
  if (text.size() > room) text.resize(room);
  return text;
}

const char* CFileException::what() const noexcept { return m_what.c_str(); }

void ReportFileException(const CFileException& error) {
  AfxMessageBox(error.GetErrorMessage(), Icon::Error);
}

}  // namespace platform
