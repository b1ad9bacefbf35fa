// The main of every benchmark: an offscreen application, then Google Benchmark.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The viewer's settings (remembered folders) go to a folder of the run's own.
  std::string config =
      (std::filesystem::temp_directory_path() / "dxr-bench-config-XXXXXX").string();
  const bool isolated = ::mkdtemp(config.data()) != nullptr;
  if (isolated) ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  int result = 0;
  {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
      result = 1;
    } else {
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
  }
  std::error_code ignored;
  if (isolated) std::filesystem::remove_all(config, ignored);
  return result;
}
