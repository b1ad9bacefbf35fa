// The reader window's exports: Save Image, Save All Images and the overview's Save Selected
// Pictures.
#include <QCloseEvent>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>
#include <numeric>
#include <utility>

#include "picture/picture.h"
#include "platform/qt_palette.h"
#include "platform/qt_prompt_safe.h"
#include "ui/common/export_formats.h"
#include "ui/reader/reader_dlg.h"

namespace {

// 192 characters.
const char kSaveAllFormat[] =
    "This will save all images as: %s1.bmp, %s2.bmp, ..., %s%d.bmp. \n"
    "If there are other files with the same name they will be overwrite!!! \n"
    "\n"
    "                        Proceed with Save All operation?";
static_assert(sizeof(kSaveAllFormat) - 1 == 192, "the confirmation format is 192 characters");

template <typename... Args>
std::string Format(const char* format, Args... args) {
  const int length = std::snprintf(nullptr, 0, format, args...);
  if (length <= 0) return std::string();
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Splits a chosen path into its folder (with the separator) and its file name.
std::pair<std::string, std::string> SplitChosenPath(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Progress of a long "Save All Images": modal, shown only when the run takes a while,
// never over a box that a picture's step has open. Cancel, Escape and closing the box ask
// the run to stop; it stops before the next picture.
class SaveProgress final : public platform::PromptSafeProgress {
 public:
  SaveProgress(QWidget* owner, int count, const QString& title)
      : PromptSafeProgress(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    platform::UseLightPalette(this);  // a box of the reader window, in its colours
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setCancelButtonText(QStringLiteral("Cancel"));
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(800);
    setRange(0, count);
    setValue(0);
  }
  // Shows the step; redrawn at most every few hundredths of a second, so that the
  // progress costs next to nothing beside the writing.
  void Step(int done, int count, const std::string& name) {
    ShowHeldBack();  // came due while a box was open
    if (done != 0 && m_sinceUpdate.isValid() && m_sinceUpdate.elapsed() < 40) return;
    m_sinceUpdate.start();
    if (maximum() != count) setMaximum(count);
    setLabelText(QStringLiteral("Saving %1 (%2 of %3)")
                     .arg(QString::fromStdString(name))
                     .arg(done + 1)
                     .arg(count));
    setValue(done);
  }

 protected:
  void reject() override { cancel(); }  // Escape
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    cancel();
  }

 private:
  QElapsedTimer m_sinceUpdate;
};

// The save dialog of Save All Images and Save Selected Pictures: the folder and the name
// the pictures' names start with, or nothing when cancelled.
std::optional<std::pair<std::string, std::string>> AskForFolderAndBase(QWidget* owner,
                                                                       int* saveType) {
  platform::FileDialogRequest request;
  request.owner = owner;
  request.save = true;
  request.initialName = "DaubrixImage";
  ui::common::PrepareSaveDialog(request, saveType);
  request.hideReadOnly = true;
  const std::optional<std::string> path = platform::Prompts().ShowFileDialog(request);
  if (!path) return std::nullopt;
  return SplitChosenPath(*path);
}

// True once the question box `text` under `caption` is answered OK.
bool Confirmed(QWidget* owner, const std::string& text, const char* caption) {
  platform::MessageRequest confirm;
  confirm.owner = owner;
  confirm.text = text;
  confirm.caption = caption;
  confirm.icon = platform::Icon::Question;
  confirm.buttons = platform::Buttons::OkCancel;
  return platform::Prompts().ShowMessage(confirm) == platform::Answer::Ok;
}

}  // namespace

void CReaderDlg::OnSaveImage() {
  if (m_imageCount <= 0) return;
  platform::FileDialogRequest request;
  request.owner = this;
  request.save = true;
  request.initialName = Format("DaubrixImage%d", m_current + 1);
  request.defaultExtension = "bmp";
  ui::common::PrepareSaveDialog(request, &m_saveType);
  request.hideReadOnly = true;
  request.overwritePrompt = true;
  const std::optional<std::string> path = platform::Prompts().ShowFileDialog(request);
  if (!path) return;
  auto [folder, name] = SplitChosenPath(*path);
  m_exportFolder = ui::common::RememberExport(folder);
  SaveImage(m_current, name);
}

void CReaderDlg::OnSaveAllImages() {
  if (m_imageCount <= 0) return;
  const auto chosen = AskForFolderAndBase(this, &m_saveType);
  if (!chosen) return;
  const auto& [folder, base] = *chosen;
  if (!Confirmed(this,
                 Format(ui::common::ForType(kSaveAllFormat, m_saveType).c_str(), base.c_str(),
                        base.c_str(), base.c_str(), m_imageCount),
                 "Save all images?")) {
    return;
  }
  m_exportFolder = ui::common::RememberExport(folder);
  SaveAllImages(base);
}

bool CReaderDlg::SaveImage(std::int32_t n, std::string name) {
  if (name.empty()) name = Format("Image%d", n);
  CPicture picture;
  if (!LoadPicture(m_database, n, picture)) {
    platform::MessageRequest failure;
    failure.owner = this;
    failure.text = "Can't Read Palm database.";
    failure.caption = "Error";
    failure.icon = platform::Icon::Error;
    failure.buttons = platform::Buttons::Ok;
    platform::Prompts().ShowMessage(failure);
    return false;
  }
  m_lastWritten = ui::common::SavePicture(picture, m_exportFolder + name, m_saveType, m_savingAll);
  return true;
}

void CReaderDlg::OnSaveSelectedImages(const std::vector<std::int32_t>& pictures) {
  if (m_imageCount <= 0 || pictures.empty()) return;
  const auto chosen = AskForFolderAndBase(this, &m_saveType);
  if (!chosen) return;
  const auto& [folder, base] = *chosen;

  const int count = static_cast<int>(pictures.size());
  // The chosen name stays as typed: only the pattern's extension follows the type.
  const std::string names =
      count == 1 ? Format(ui::common::ForType("%s%d.bmp", m_saveType).c_str(), base.c_str(),
                          pictures.front() + 1)
                 : Format(ui::common::ForType("%s%d.bmp, ..., %s%d.bmp", m_saveType).c_str(),
                          base.c_str(), pictures.front() + 1, base.c_str(), pictures.back() + 1);
  if (!Confirmed(this,
                 Format("This will save %d selected %s as: %s. \nFiles of the same names will be "
                        "overwritten. \n\nProceed?",
                        count, count == 1 ? "image" : "images", names.c_str()),
                 "Save selected images?")) {
    return;
  }
  m_exportFolder = ui::common::RememberExport(folder);
  SaveImages(base, pictures);
}

bool CReaderDlg::SaveAllImages(std::string base) {
  std::vector<std::int32_t> all(static_cast<std::size_t>(std::max(m_imageCount, 0)));
  std::iota(all.begin(), all.end(), 0);
  return SaveImages(std::move(base), all);
}

bool CReaderDlg::SaveImages(std::string base, const std::vector<std::int32_t>& pictures) {
  const int count = static_cast<int>(pictures.size());
  const auto progress = std::make_unique<SaveProgress>(
      this, count,
      count == m_imageCount ? QStringLiteral("Save All Images") : QStringLiteral("Save Images"));
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }  // also when a failed write throws out of the loop
  } running(m_savingAll);
  int written = 0;
  bool stopped = false;
  for (int k = 0; k < count; ++k) {
    const std::int32_t i = pictures[static_cast<std::size_t>(k)];
    const std::string name =
        Format(ui::common::ForType("%s%d.bmp", m_saveType).c_str(), base.c_str(), i + 1);
    progress->Step(k, count, name);
    // Each file is written whole or not at all, so a run stopped between two pictures
    // leaves nothing half-written.
    if (progress->wasCanceled()) {
      stopped = true;
      break;
    }
    m_lastWritten = false;
    if (SaveImage(i, name) && m_lastWritten) ++written;
  }
  if (stopped) {
    progress->hide();
    platform::MessageRequest said;
    said.owner = this;
    said.text = Format("Saved %d of %d images.", written, count);
    said.caption = progress->windowTitle().toStdString();
    said.icon = platform::Icon::Information;
    said.buttons = platform::Buttons::Ok;
    platform::Prompts().ShowMessage(said);
  }
  return true;
}
