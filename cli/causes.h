// dxr-export's words for why something failed: the one place they are made, so that every
// command says the same thing for the same cause.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "database/image_database.h"
#include "platform/file_writer.h"

namespace cli {

// The system's words for an errno value, starting in lower case ("no such file or
// directory"; EISDIR is "is a folder"). Safe to call from several threads at once.
std::string ErrnoWords(int error);

// "cannot be written: <why>" for a failed write: the system's words for its error number,
// or, for a failure without one, the words for the writer's cause.
std::string WriteFailureWords(const platform::WriteResult& written);

// Why picture reading failed, as the end of "picture N cannot be read: ...".
std::string ReadFailureWords(ReadFailure failure);

// Why a picture whose every byte lies past the end of the file cannot be read.
std::string PastTheEndWords();

// The note on a picture of which the last `missing` bytes are past the end of the file.
std::string CutShortWords(std::size_t missing);

// What a database name that is not a regular file names, by its mode: "is a folder", ...
std::string NotRegularFileWords(mode_t mode);

}  // namespace cli
