// dxr-export --find: the picture databases in folder trees, by their content.
#pragma once

#include "cli/options.h"

namespace cli {

// Prints a header line (cli/database_header.h) for each picture database found under the
// folders, sorted by path; 0 when it found any, 1 when none.
int Find(const Options& options);

}  // namespace cli
