// The three things dxr-export does, each returning the exit status.
#pragma once

#include "cli/options.h"

namespace cli {

constexpr int kExitWritten = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;

int Export(const Options& options);
int List(const Options& options);
int Thumbnail(const Options& options);

}  // namespace cli
