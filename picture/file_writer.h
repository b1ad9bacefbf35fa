// Writing a whole file so that a failure never leaves a broken one: the bytes go to a
// temporary file in the target's folder, which replaces the target only once every byte
// is written and on the disk.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/file_error.h"

namespace picture {

// Writes `size` bytes from `data` to `path`, creating the file (mode 0666 less the umask)
// or replacing it (its permissions kept). A symbolic link is followed; an existing target
// that is not a regular file, or that we may not write, is refused as access denied.
//
// Returns nothing on success, or the cause when the file could not be opened; then nothing
// was created and an old file is untouched. A failed write or flush throws
// platform::CFileException carrying the file's full path, a failed close or rename one
// without a name; the temporary file is removed and an old file is untouched then, too.
std::optional<platform::FileErrorCause> WriteWholeFile(const std::string& path, const void* data,
                                                       std::size_t size);

// `path` made absolute against the current folder, "." and ".." resolved by name.
std::string FullPath(const std::string& path);

}  // namespace picture
