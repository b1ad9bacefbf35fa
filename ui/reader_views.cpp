// The reader window's views: opening a database, the repaint sequence, the large view,
// the thumbnails of the strip and the selection frame.
#include <QEvent>
#include <QMetaObject>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>

#include "picture/picture.h"
#include "platform/qt_dc.h"
#include "ui/navigation.h"
#include "ui/reader_dlg.h"
#include "ui/reader_layout.h"
#include "ui/strip_control.h"
#include "ui/folder_settings.h"
#include "ui/view_extras.h"

using namespace layout;

// Index of the picture whose frame is on the strip now, or -1 when no frame is drawn. It is a
// picture index, not a slot, so it only gives a screen place together with m_firstVisible.
std::int32_t g_markedIndex = -1;

namespace {

// Prompts that keep every distinct message instead of showing it; file dialogs go to
// the prompts underneath.
class CollectingPrompts final : public platform::IPrompts {
 public:
  explicit CollectingPrompts(platform::IPrompts& inner) : m_inner(inner) {}

  platform::Answer ShowMessage(const platform::MessageRequest& request) override {
    // DrawStrip runs twice in a sequence and loads a picture for each slot, so one failure can be
    // raised many times; it is kept once.
    if (!ui::ContainsMessage(m_messages, request)) m_messages.push_back(request);
    return platform::Answer::Ok;
  }
  std::optional<std::string> ShowFileDialog(const platform::FileDialogRequest& request) override {
    return m_inner.ShowFileDialog(request);
  }

  const std::vector<platform::MessageRequest>& Messages() const { return m_messages; }

 private:
  // Held by reference, so the prompts underneath must outlive this object.
  platform::IPrompts& m_inner;
  std::vector<platform::MessageRequest> m_messages;
};

}  // namespace

void CReaderDlg::OnOpenDatabase() {
  platform::FileDialogRequest request;
  request.owner = this;
  request.save = false;
  request.defaultExtension = ".PDB";
  request.initialName = "DaubrixProImagesHR.PDB";
  request.filter = "Palm Database File (*.PDB)|*.PDB||";
  request.fileMustExist = true;
  request.initialFolder = folders::OpenStart();
  const std::optional<std::string> path = platform::Prompts().ShowFileDialog(request);
  if (!path) return;
  folders::DatabaseOpened(*path, true);
  OpenChosenDatabase(*path);
}

void CReaderDlg::OpenDatabaseFile(const std::string& path) {
  folders::DatabaseOpened(path, false);
  // The lambda holds path by reference, so it has to run before this function returns.
  Dispatch([this, &path] { OpenChosenDatabase(path); });
}

void CReaderDlg::OpenChosenDatabase(const std::string& path) {
  m_database.SetPath(path);
  m_imageCount = m_database.GetImageCount();

  // Nothing of the previous file stays on screen, and the carried-over positions are
  // brought inside the new file when they lie outside it.
  MarkSelection(true);
  m_clientArea->EraseSurface(ButtonFaceColor());
  m_strip->EraseSurface(ButtonFaceColor());
  m_shownIndex = -1;
  m_extras->Erased();
  // The positions change only after MarkSelection has wiped the old frame, because the frame's
  // slot is worked out from the old m_firstVisible.
  const navigation::Position inside = navigation::Reopened(Position(), m_imageCount);
  m_current = inside.current;
  m_firstVisible = inside.firstVisible;

  DescribeViews();
  // False marks this as part of opening a file, not a repaint request: a message the previous
  // sequence also raised is shown again, unless the command has said it already.
  RunRepaintSequence(false);
}

void CReaderDlg::OnPaint() {
  m_eraseRequested = true;
  RunRepaintSequence(true);
}

void CReaderDlg::RequestRepaint() {
  m_eraseRequested = true;
  if (m_repaintPosted) return;
  m_repaintPosted = true;
  // Queued, so the repaint runs from the event loop after the present code has returned, and any
  // requests made until then share this one. With this as context, Qt drops the call if the dialog
  // is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_repaintPosted = false;
        // Under an open box the sequence waits: it runs once the box has closed.
        if (platform::OpenPrompts() > 0) {
          m_repaintWaiting = true;
          return;
        }
        OnPaint();
      },
      Qt::QueuedConnection);
}

void CReaderDlg::OnPromptsClosed() {
  if (!m_repaintWaiting) return;
  m_repaintWaiting = false;
  RequestRepaint();
}

// Draws everything with messages held back, then reports them. A call made while one is drawing
// only sets m_sequenceAgain, and the running sequence then posts one new repaint at its end,
// however many calls came in.
void CReaderDlg::RunRepaintSequence(bool byRepaintRequest) {
  if (m_inSequence) {
    m_sequenceAgain = true;
    return;
  }
  CollectingPrompts collector(platform::Prompts());
  {
    // Clears the flag on every way out of the block, exceptions included. The block closes before
    // the report, so a repaint that arrives while a message box is up is not taken for a nested
    // one.
    struct Running {
      bool& flag;
      explicit Running(bool& f) : flag(f) { flag = true; }
      ~Running() { flag = false; }
    } running(m_inSequence);
    platform::ScopedPrompts scope(&collector);
    DrawStrip();
    DefaultPaint();
    ShowImage(m_current);
    // DefaultPaint may have wiped the strip since the first DrawStrip, so the thumbnails and the
    // frame are drawn again.
    DrawStrip();
  }
  ReportSequenceMessages(collector.Messages(), byRepaintRequest);
  if (m_sequenceAgain) {
    m_sequenceAgain = false;
    RequestRepaint();
  }
}

void CReaderDlg::DefaultPaint() {
  // The paint cycle validates the window; where the system asked for it, the background
  // is erased, over the large view and the strip as well.
  if (!m_eraseRequested) return;
  m_eraseRequested = false;
  m_clientArea->EraseSurface(ButtonFaceColor());
  m_strip->EraseSurface(ButtonFaceColor());
  // The erased view shows no picture now; if the load in ShowImage then fails, DescribeViews still
  // reports that none is shown.
  m_shownIndex = -1;
  m_extras->Erased();
}

// Example: a sequence raises A and B while the command has said A, so only B is shown. If a
// repaint request then raises B again, it stays silent, because B is in m_lastSequenceMessages.
void CReaderDlg::ReportSequenceMessages(const std::vector<platform::MessageRequest>& raised,
                                        bool byRepaintRequest) {
  std::vector<platform::MessageRequest> toShow;
  for (const platform::MessageRequest& message : raised) {
    // Said already by the command this sequence runs in, or by the sequence before.
    if (ui::ContainsMessage(m_saidByCommand, message)) continue;
    if (byRepaintRequest && ui::ContainsMessage(m_lastSequenceMessages, message)) continue;
    toShow.push_back(message);
  }
  // Remembered before anything is shown: a repaint while a message is up repeats nothing.
  m_lastSequenceMessages = raised;
  for (const platform::MessageRequest& message : toShow) platform::Prompts().ShowMessage(message);
}

// Loads and draws one picture at its measured size. When the load fails it returns false before
// touching the view, so the old pixels and m_shownIndex stay as they were.
bool CReaderDlg::ShowImage(std::int32_t index) {
  const std::uint8_t* image = nullptr;
  std::int32_t imageSize = 0;
  if (!m_database.LoadImage(static_cast<std::uint32_t>(index), image, imageSize)) return false;
  CPicture picture;
  picture.LoadFromMemory(image, imageSize);
  {
    platform::CDC dc(m_clientArea);
    picture.MeasureForDC(&dc);
    picture.Render(&dc, kViewLeft, kViewTop, picture.m_width, picture.m_height, 0, 0);
    MarkSelection(false);
  }
  m_shownIndex = index;
  m_extras->Shown(index, image, imageSize);
  DescribeViews();
  return true;
}

// Draws one picture scaled to the fixed thumbnail size. A failed load leaves that place on the
// strip as it was.
bool CReaderDlg::DrawThumbnail(std::int32_t index, int x, int y) {
  const std::uint8_t* image = nullptr;
  std::int32_t imageSize = 0;
  if (!m_database.LoadImage(static_cast<std::uint32_t>(index), image, imageSize)) return false;
  CPicture picture;
  picture.LoadFromMemory(image, imageSize);
  platform::CDC dc(m_strip);
  picture.Render(&dc, x, y, kThumbWidth, kThumbHeight, 0, 0);
  return true;
}

void CReaderDlg::DrawStrip() {
  for (int s = 0; s < navigation::kSlots; ++s) {
    // With m_firstVisible 3, slot 2 gets picture 5 at kThumbLeft + 2 * kSlotPitch. The result is
    // ignored, so one picture that fails to load does not stop the others.
    DrawThumbnail(m_firstVisible + s, kThumbLeft + kSlotPitch * s, kThumbTop);
  }
  MarkSelection(false);
  DescribeViews();
}

// Keeps the screen reader names in step with what is drawn, so call it after a change to
// m_shownIndex, m_firstVisible or m_imageCount.
void CReaderDlg::DescribeViews() {
  if (m_imageCount <= 0) {
    const QString none = QStringLiteral("No database open");
    m_clientArea->setAccessibleName(none);
    m_strip->setAccessibleName(none);
    return;
  }
  m_clientArea->setAccessibleName(
      m_shownIndex >= 0 && m_shownIndex < m_imageCount
          ? QStringLiteral("Picture %1 of %2").arg(m_shownIndex + 1).arg(m_imageCount)
          : QStringLiteral("No picture shown"));
  const std::int32_t first = std::max(m_firstVisible, 0);
  // Exclusive and counted from 0, which equals the last picture's number counted from 1. With 10
  // pictures, m_firstVisible 8 and at least two slots, the name reads pictures 9 to 10 of 10.
  const std::int32_t last = std::min(m_firstVisible + navigation::kSlots, m_imageCount);
  m_strip->setAccessibleName(
      first < last ? QStringLiteral("Thumbnails of pictures %1 to %2 of %3")
                         .arg(first + 1)
                         .arg(last)
                         .arg(m_imageCount)
                   : QStringLiteral("No thumbnails shown"));
}

void CReaderDlg::DrawSelectionFrame(int slot, const QColor& color) {
  platform::CDC dc(m_strip);
  // Four one-pixel outlines, innermost first, each one pixel larger on every side.
  for (int grow = 0; grow < 4; ++grow) {
    // For slot 0 the outlines grow from 68 by 55 pixels at (7, 6) to 74 by 61 at (4, 3). The size
    // is passed as a QSize because QRect takes a second corner point as inclusive.
    const QPoint topLeft(7 + kSlotPitch * slot - grow, 6 - grow);
    const QPoint bottomRight(75 + kSlotPitch * slot + grow, 61 + grow);  // exclusive
    dc.FrameRect(QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())),
                 color);
  }
}

// Moves the frame: the old one is painted over in the background colour, then the new one is drawn
// if the current picture is in the strip. Erase with eraseOnly before changing m_firstVisible, or
// the wrong slot is painted over.
void CReaderDlg::MarkSelection(bool eraseOnly) {
  if (g_markedIndex != -1) DrawSelectionFrame(g_markedIndex - m_firstVisible, ButtonFaceColor());
  if (!eraseOnly && navigation::InStrip(Position())) {
    DrawSelectionFrame(m_current - m_firstVisible, SelectionBlue());
    g_markedIndex = m_current;
  } else {
    g_markedIndex = -1;
  }
}

// ---------------------------------------------------------------------------------------
// Repaint requests of the system.

void CReaderDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The native window may not exist before the dialog is shown, so the filter is installed here,
  // and once only. Expose events go to the QWindow, not to the widget.
  if (!m_windowWatched && windowHandle()) {
    windowHandle()->installEventFilter(this);
    m_windowWatched = true;
  }
}

bool CReaderDlg::eventFilter(QObject* watched, QEvent* event) {
  // The type check makes the cast to QWidget valid, since the filter also watches the QWindow.
  if (event->type() == QEvent::Wheel && watched->isWidgetType() && watched != this) {
    auto* control = static_cast<QWidget*>(watched);
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Only direct children count, because mapToParent gives dialog coordinates just for them. A
    // wheel turn that TurnWheel takes goes no further; otherwise the control gets it.
    if (control->parentWidget() == this &&
        TurnWheel(wheel, control->mapToParent(wheel->position().toPoint()))) {
      return true;
    }
  }
  // An expose event also comes when the window gets hidden, hence the isExposed check. The event
  // is passed on in either case.
  if (watched == windowHandle() && event->type() == QEvent::Expose) {
    // Exposed (shown, restored, uncovered): the system asks for a repaint.
    if (windowHandle()->isExposed()) RequestRepaint();
  }
  return QDialog::eventFilter(watched, event);
}

