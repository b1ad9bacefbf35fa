// Writing a whole file so that a failure never leaves a broken one. A new file is written
// without a name in the target's folder and named once every byte is in it; an existing
// one is replaced by a temporary file in its folder only once every byte of that is
// written and on the disk, so that the old file survives even a crash. (Where unnamed
// files cannot be made, a new file goes the temporary way too.)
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
