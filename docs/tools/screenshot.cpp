// Shows the reader window with a database opened, for taking a screenshot of it:
// answers the open dialog with the given file, presses "Open Images DB", optionally
// steps forward, prints "ready" and closes the window after a while.
//
//   docs/tools/screenshot.sh   (builds this, runs it under Xvfb, captures docs/reader-window.png)
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/prompts.h"
#include "ui/controls/button.h"
#include "ui/reader/reader_dlg.h"

namespace {

class AnswerOpen final : public platform::IPrompts {
 public:
  explicit AnswerOpen(std::string path) : m_path(std::move(path)) {}
  platform::Answer ShowMessage(const platform::MessageRequest& request) override {
    std::fprintf(stderr, "message: %s\n", request.text.c_str());
    return platform::Answer::Ok;
  }
  std::optional<std::string> ShowFileDialog(const platform::FileDialogRequest&) override {
    return m_path;
  }

 private:
  std::string m_path;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: dxr_screenshot database [next-steps] [seconds]\n");
    return 2;
  }
  AnswerOpen prompts(argv[1]);
  platform::ScopedPrompts scope(&prompts);
  const int steps = argc > 2 ? std::atoi(argv[2]) : 0;
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 10;

  CReaderDlg dlg;
  platform::SetMainWindow(&dlg);
  dlg.move(0, 0);
  QTimer::singleShot(500, &dlg, [&] {
    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_OPEN_DB))->click();
    for (int k = 0; k < steps; ++k) {
      qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_NEXT_IMAGE))->click();
    }
    std::printf("ready\n");
    std::fflush(stdout);
  });
  QTimer::singleShot(seconds * 1000, &dlg, &QDialog::accept);
  dlg.exec();
  return 0;
}
