// dxr-export of one database or several in one run: each database into a folder of its
// own, --unique leaving out every picture already written, and --gallery.
#pragma once

#include "cli/options.h"

namespace cli {

// The exit status: as for one database; with several, 2 when none could be exported at all,
// 1 when any one failed in part or whole, 0 when every picture of every one was written.
int ExportCollection(const Options& options);

}  // namespace cli
