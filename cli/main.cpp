// dxr-export: the pictures of a database out as PNG or BMP files, on every core.
#include <cstdio>
#include <new>
#include <string>

#include "cli/collection.h"
#include "cli/commands.h"
#include "cli/find.h"
#include "cli/options.h"
#include "cli/report.h"

#ifndef DXR_VERSION
#define DXR_VERSION "unknown"
#endif

namespace {

int Run(int argc, char** argv) {
  cli::Options options;
  std::string error;
  if (!cli::ParseArguments(argc, argv, options, error)) {
    cli::UsageError(error);
    return cli::kExitUsage;
  }
  switch (options.mode) {
    case cli::Mode::Help:
      std::fputs(cli::HelpText(), stdout);
      return cli::StandardOutputWritten() ? cli::kExitWritten : cli::kExitSomeFailed;
    case cli::Mode::Version:
      std::printf("dxr-export (DXR Reader) %s\n", DXR_VERSION);
      return cli::StandardOutputWritten() ? cli::kExitWritten : cli::kExitSomeFailed;
    case cli::Mode::List: return cli::List(options);
    case cli::Mode::Thumbnail: return cli::Thumbnail(options);
    case cli::Mode::Export: return cli::ExportCollection(options);
    case cli::Mode::Find: return cli::Find(options);
  }
  return cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // What the commands cannot get memory for on their way: the same end as a picture's.
    std::fputs("dxr-export: out of memory\n", stderr);
    return cli::kExitSomeFailed;
  }
}
