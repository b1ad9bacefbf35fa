// The input is a registered command, a zero byte, and an address. Whatever they hold,
// the command that runs must be an argument vector ending in the address, unchanged,
// as one argument of its own.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/shell_command.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), length);
  const std::size_t cut = input.find('\0');
  const std::string_view exec = input.substr(0, cut);
  const std::string_view address =
      cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

  const platform::OpenCommand command = platform::BuildExecCommand(exec, address);
  if (command.error == platform::CommandError::None) {
    if (command.argv.size() < 2) std::abort();
    if (command.argv.front().empty()) std::abort();
    if (command.argv.back() != address) std::abort();
  } else if (!command.argv.empty()) {
    std::abort();
  }

  for (const auto& argv : platform::BuildBrowserCommands(exec, address)) {
    if (argv.empty() || argv.front().empty()) std::abort();
  }
  return 0;
}
