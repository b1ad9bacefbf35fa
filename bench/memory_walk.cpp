// memory_walk largest|small: the viewer offscreen, stepping through 1000 pictures of the
// largest database the format allows (65535 records) or of a 10-picture one, with a
// repaint request every tenth step. Run under /usr/bin/time -v for its peak memory;
// both databases should need the same (nothing is cached, nothing grows).
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/prompts.h"
#include "tests/support/pdb_fixture.h"
#include "tests/support/window_driver.h"
#include "ui/controls/strip_control.h"
#include "ui/reader/reader_dlg.h"

namespace {

constexpr int kSteps = 1000;

void Put32(std::FILE* file, std::uint32_t value) {
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
      static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  std::fwrite(bytes, 1, 4, file);
}

// Written as a stream so that building it costs no memory of its own: `records` record
// entries, then `blocks` distinct pictures that the pictures share in turn.
bool WriteDatabase(const std::string& path, std::uint32_t records, std::uint32_t blocks) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  char header[76] = "DaubrixProImagesHR";
  std::memcpy(header + 60, "DATADzEr", 8);
  std::fwrite(header, 1, sizeof header, file);
  const unsigned char count[2] = {static_cast<unsigned char>(records >> 8),
                                  static_cast<unsigned char>(records)};
  std::fwrite(count, 1, 2, file);
  const std::uint32_t data = 78 + 8 * records + 2;
  for (std::uint32_t k = 0; k < records; ++k) {
    const std::uint32_t block = (k / 2) % blocks;
    Put32(file, data + block * static_cast<std::uint32_t>(fixture::kPictureBytes) +
                    (k % 2) * static_cast<std::uint32_t>(fixture::kPictureBytes));
    Put32(file, k);  // attributes and unique id
  }
  std::fputc(0, file);
  std::fputc(0, file);
  for (std::uint32_t b = 0; b < blocks; ++b) {
    const fixture::Bytes pixels = fixture::PatternPicture(b);
    std::fwrite(pixels.data(), 1, pixels.size(), file);
  }
  return std::fclose(file) == 0;
}

class Answers final : public platform::IPrompts {
 public:
  std::string path;
  int messages = 0;
  platform::Answer ShowMessage(const platform::MessageRequest& request) override {
    ++messages;
    std::fprintf(stderr, "message: %s\n", request.text.c_str());
    return platform::Answer::Ok;
  }
  std::optional<std::string> ShowFileDialog(const platform::FileDialogRequest& request) override {
    if (request.save) return std::nullopt;
    return path;
  }
};

using windowdriver::Press;

}  // namespace

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "";
  if (which != "largest" && which != "small") {
    std::fprintf(stderr, "usage: memory_walk largest|small\n");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  fixture::TempDir dir;
  Answers answers;
  answers.path = dir.File("DaubrixProImagesHR.PDB");
  const bool largest = which == "largest";
  if (!WriteDatabase(answers.path, largest ? 65535 : 20, largest ? 7 : 10)) {
    std::fprintf(stderr, "cannot write %s\n", answers.path.c_str());
    return 1;
  }
  platform::ScopedPrompts scope(&answers);

  int steps = 0;
  {
    CReaderDlg dlg;
    platform::SetMainWindow(&dlg);
    dlg.show();
    QApplication::processEvents();
    dlg.RunCommand(&CReaderDlg::OnOpenDatabase);
    QApplication::processEvents();
    for (; steps < kSteps; ++steps) {
      const int before = dlg.Current();
      Press(dlg, IDC_NEXT_IMAGE);
      if (dlg.Current() == before) {
        // At the last picture of the small database: back to the first slot.
        QCursor::setPos(dlg.Strip()->mapToGlobal(QPoint(40, 30)));
        dlg.RunCommand(&CReaderDlg::OnStripClicked);
      }
      if (steps % 10 == 0) dlg.RequestRepaint();  // as when the window is uncovered
      QApplication::processEvents();
    }
    platform::SetMainWindow(nullptr);
    std::printf("%s: %d pictures, %d steps, now at picture %d, %d messages\n", which.c_str(),
                dlg.ImageCount(), steps, dlg.Current(), answers.messages);
  }
  return answers.messages == 0 ? 0 : 1;
}
