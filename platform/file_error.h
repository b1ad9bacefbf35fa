// File failures in the framework's terms: a cause, its user-facing text, and the
// exception that a failed write or close raises up to the command's dispatch.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace platform {

enum class FileErrorCause {
  None,
  Generic,
  FileNotFound,
  BadPath,
  TooManyOpenFiles,
  AccessDenied,
  InvalidFile,
  RemoveCurrentDir,
  DirectoryFull,
  BadSeek,
  HardIO,
  SharingViolation,
  LockViolation,
  DiskFull,
  EndOfFile,
};

// The text for `cause`, with `fileName` in place of %1 ("an unnamed file" when empty).
std::string FileErrorText(FileErrorCause cause, const std::string& fileName);

// Maps an errno value onto a cause.
FileErrorCause CauseFromErrno(int error);
// The same for an error met while creating a file: ENOENT then means a folder on the way
// does not exist, which is a bad path rather than a missing file.
FileErrorCause CauseFromCreateErrno(int error);

class CFileException : public std::exception {
 public:
  CFileException(FileErrorCause cause, std::string fileName)
      : m_cause(cause),
        m_fileName(std::move(fileName)),
        m_what(FileErrorText(m_cause, m_fileName)) {}

  FileErrorCause Cause() const { return m_cause; }
  const std::string& FileName() const { return m_fileName; }
  // The message as the framework gives it to a buffer of `bufferSize` characters,
  // terminator included: at most bufferSize - 1 characters of text.
  std::string GetErrorMessage(std::size_t bufferSize = 255) const;
  const char* what() const noexcept override;

 private:
  FileErrorCause m_cause;
  std::string m_fileName;
  std::string m_what;
};

// Shows the exception's message as the framework's dispatch does when a command raised it:
// application message box, stop icon, the application's name as caption.
void ReportFileException(const CFileException& error);

}  // namespace platform
