#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Settings (the remembered folders, the file dialogs' own) go to a folder of the run's
  // own, never to the user's.
  std::string config = (std::filesystem::temp_directory_path() / "dxr-test-config-XXXXXX").string();
  const bool isolated = ::mkdtemp(config.data()) != nullptr;
  if (isolated) ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  int result = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  if (isolated) std::filesystem::remove_all(config, ignored);
  return result;
}
