#include "ui/reader_dlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcut>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "picture/picture.h"
#include "platform/file_error.h"
#include "platform/qt_dc.h"
#include "platform/qt_window_menu.h"
#include "ui/about_dlg.h"
#include "ui/link_label.h"
#include "ui/links.h"
#include "ui/button.h"
#include "ui/strip_control.h"

std::int32_t g_markedIndex = -1;

namespace {

// Dialog units at the reference scale (base units 6 x 13): 1.5 and 1.625 pixels per
// unit, each value rounded to the nearest pixel, halves upward.
int DialogX(int units) { return (units * 3 + 1) / 2; }
int DialogY(int units) { return (units * 13 + 4) / 8; }

constexpr int kDialogWidthUnits = 497;
constexpr int kDialogHeightUnits = 220;

// Drawing geometry, in pixels.
constexpr int kViewLeft = 11;
constexpr int kViewTop = 12;
constexpr int kSlots = 9;
constexpr int kSlotPitch = 74;
constexpr int kThumbLeft = 9;
constexpr int kThumbTop = 8;
constexpr int kThumbWidth = 64;
constexpr int kThumbHeight = 51;
const QColor kSelectionBlue(0, 0, 255);

enum class Kind {
  Strip,
  PushButton,
  FlatButton,
  WhiteRect,
  Picture,
  EtchedFrame,
  DropList,
  Text,
  Link,
};

struct ControlTemplate {
  int id;
  Kind kind;
  const char* text;
  int x, y, cx, cy;  // dialog units
  int bitmap;        // pictures only
  bool visible;
};

// Template 102, in template order.
const ControlTemplate kReaderTemplate[] = {
    {IDC_STRIP, Kind::Strip, "", 24, 170, 450, 42, 0, true},
    {IDC_STRIP_LEFT, Kind::PushButton, "<", 6, 170, 18, 42, 0, true},
    {IDC_STRIP_RIGHT, Kind::PushButton, ">", 474, 170, 18, 42, 0, true},
    {IDC_STATIC, Kind::WhiteRect, "", 228, 6, 264, 57, 0, true},
    {IDC_STATIC, Kind::Picture, "", 228, 8, 106, 23, IDB_TITLE, true},
    {IDC_OPEN_DB, Kind::PushButton, "Open Images DB", 228, 66, 98, 21, 0, true},
    {IDC_PREV_IMAGE, Kind::PushButton, "<", 234, 146, 21, 20, 0, true},
    {IDC_NEXT_IMAGE, Kind::PushButton, ">", 256, 146, 20, 20, 0, true},
    {IDOK, Kind::PushButton, "E&xit", 435, 146, 57, 21, 0, true},
    {IDC_STATIC, Kind::EtchedFrame, "", 6, 6, 216, 160, 0, true},
    {IDC_SAVE_ALL, Kind::PushButton, "Save All Images", 228, 110, 98, 21, 0, true},
    {IDC_SAVE_IMAGE, Kind::PushButton, "Save Image", 228, 88, 98, 21, 0, true},
    {IDC_USER, Kind::DropList, "", 401, 81, 78, 55, 0, false},
    {IDC_STATIC, Kind::Text, "User:", 421, 94, 19, 15, 0, false},
    {IDC_ABOUT, Kind::PushButton, "&About", 435, 124, 57, 21, 0, true},
    {IDC_WHERE_IMAGES, Kind::FlatButton, "<- Where can I find my Daubrix-PRO images?", 328, 70,
     164, 12, 0, true},
    {IDC_DOWNLOAD_LINK, Kind::Link, "Download Daubrix-PRO for your Palm!", 244, 34, 140, 14, 0,
     true},
    {IDC_BUY_LINK, Kind::Link, "Buy Daubrix-PRO, Only $14.95 USD", 244, 47, 175, 14, 0, true},
    {IDC_STATIC, Kind::Picture, "", 419, 13, 67, 39, IDB_LOGO, true},
};

const char kWhereImagesCaption[] = "Where can I find my Daubrix-PRO images?";
const char kWhereImagesText[] =
    " Where can I find my Daubrix-PRO images?\n"
    "--------------------------------------------------------------------------------------\n"
    "\n"
    "Your image file is located in your 'Backup' directory that is in Palm user directory, \n"
    "typically found in:\t\n"
    "\t\t'C:\\Program Files\\Palm\\UserName\\Backup' or similar. \n"
    "file name is: \n"
    "\t\t'DaubrixProImagesHR.PDB' - for HiRes version. \n"
    " \n"
    "Make sure you installed latest Daubrix-PRO version (1.8.6 or upper) on your palm \n"
    "and you HotSynced your device recently. \n";

// The static control with an etched frame around the large view: two pixels of edge,
// an interior that shows what lies beneath. Its clicks go nowhere.
class EtchedFrame : public QWidget {
 public:
  explicit EtchedFrame(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int r = width() - 1, b = height() - 1;
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    painter.setPen(shadow);
    painter.drawLine(0, 0, r - 1, 0);
    painter.drawLine(0, 0, 0, b - 1);
    painter.drawLine(r - 1, 1, r - 1, b - 1);
    painter.drawLine(1, b - 1, r - 1, b - 1);
    painter.setPen(light);
    painter.drawLine(1, 1, r - 2, 1);
    painter.drawLine(1, 1, 1, b - 2);
    painter.drawLine(r, 0, r, b);
    painter.drawLine(0, b, r, b);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) event->accept();
    else QWidget::mousePressEvent(event);
  }
};

// Prompts that keep every distinct message instead of showing it; file dialogs go to
// the prompts underneath.
class CollectingPrompts final : public platform::IPrompts {
 public:
  explicit CollectingPrompts(platform::IPrompts& inner) : m_inner(inner) {}

  platform::Answer ShowMessage(const platform::MessageRequest& request) override {
    if (!Contains(m_messages, request)) m_messages.push_back(request);
    return platform::Answer::Ok;
  }
  std::optional<std::string> ShowFileDialog(const platform::FileDialogRequest& request) override {
    return m_inner.ShowFileDialog(request);
  }

  const std::vector<platform::MessageRequest>& Messages() const { return m_messages; }

  static bool Same(const platform::MessageRequest& a, const platform::MessageRequest& b) {
    return a.text == b.text && a.caption == b.caption && a.icon == b.icon &&
           a.buttons == b.buttons;
  }
  static bool Contains(const std::vector<platform::MessageRequest>& list,
                       const platform::MessageRequest& request) {
    return std::any_of(list.begin(), list.end(),
                       [&](const platform::MessageRequest& m) { return Same(m, request); });
  }

 private:
  platform::IPrompts& m_inner;
  std::vector<platform::MessageRequest> m_messages;
};

}  // namespace

CReaderDlg::CReaderDlg(QWidget* parent)
    : QDialog(parent), m_icon(LoadIconResource(IDR_MAINFRAME_ICON)) {
  CreateFromTemplate();
  if (OnInitDialog()) {
    for (QWidget* control : m_templateControls) {
      if (control->isVisibleTo(this) && (control->focusPolicy() & Qt::TabFocus)) {
        control->setFocus(Qt::OtherFocusReason);
        break;
      }
    }
  }
}

CReaderDlg::~CReaderDlg() = default;

void CReaderDlg::CreateFromTemplate() {
  setWindowTitle(QStringLiteral("Daubrix Zerevor Erivaz 1.0beta"));
  // A top-level window of its own (own task-bar entry) with title bar, window menu and
  // close box; fixed size, no minimise or maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(11);  // 8 points at 96 dots per inch
  setFont(font);
  setFixedSize(DialogX(kDialogWidthUnits), DialogY(kDialogHeightUnits));

  m_clientArea = new platform::SurfaceWidget(this);
  m_clientArea->setGeometry(rect());

  QWidget* whiteRect = nullptr;
  for (const ControlTemplate& t : kReaderTemplate) {
    const QRect area(DialogX(t.x), DialogY(t.y), DialogX(t.cx), DialogY(t.cy));
    const QString text = QString::fromUtf8(t.text);
    QWidget* control = nullptr;
    switch (t.kind) {
      case Kind::Strip: {
        auto* strip = new CStripControl(this);
        strip->setFocusPolicy(Qt::TabFocus);
        control = strip;
        break;
      }
      case Kind::PushButton:
      case Kind::FlatButton: {
        auto* button = new CButton(text, this);
        button->setFocusPolicy(Qt::StrongFocus);
        if (t.kind == Kind::FlatButton) {
          button->setFlat(true);
          button->SetTextAtBottom(true);
        }
        control = button;
        break;
      }
      case Kind::WhiteRect: {
        control = new QWidget(this);
        QPalette white = control->palette();
        white.setColor(QPalette::Window, QColor(255, 255, 255));
        control->setPalette(white);
        control->setAutoFillBackground(true);
        whiteRect = control;
        break;
      }
      case Kind::Picture: {
        auto* label = new QLabel(this);
        const QPixmap bitmap = LoadBitmapResource(t.bitmap);
        label->setPixmap(bitmap);
        control = label;
        break;
      }
      case Kind::EtchedFrame: control = new EtchedFrame(this); break;
      case Kind::DropList: {
        auto* list = new QComboBox(this);
        list->setFocusPolicy(Qt::StrongFocus);
        control = list;
        break;
      }
      case Kind::Link: {
        auto* link = new CLinkLabel(this);
        link->setText(text);
        link->SetStyle(CLinkLabel::SS_NOTIFY);
        control = link;
        break;
      }
      case Kind::Text: {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        control = label;
        break;
      }
    }
    if (t.kind == Kind::Picture) {
      // A picture control takes its bitmap's own size.
      auto* label = static_cast<QLabel*>(control);
      const QSize own = label->pixmap().isNull() ? area.size()
                                                 : label->pixmap().deviceIndependentSize().toSize();
      control->setGeometry(QRect(area.topLeft(), own));
    } else if (t.kind == Kind::DropList) {
      // The template's height is that of the list when dropped; the field keeps its own.
      control->setGeometry(area.x(), area.y(), area.width(), control->sizeHint().height());
    } else {
      control->setGeometry(area);
    }
    if (t.kind != Kind::Strip && t.kind != Kind::PushButton && t.kind != Kind::FlatButton &&
        t.kind != Kind::DropList) {
      control->setFocusPolicy(Qt::NoFocus);
    }
    control->setProperty("dialogId", t.id);
    control->setVisible(t.visible);
    m_templateControls.push_back(control);
    if (t.id != IDC_STATIC) m_controlsById.emplace_back(t.id, control);
  }

  // Stacking: the first control on top.
  for (auto it = m_templateControls.rbegin(); it != m_templateControls.rend(); ++it) (*it)->raise();
  // The white backdrop of the title area lies under the banner, the logo and the links it
  // backs: overlapping controls do not clip each other, so they paint over it.
  if (whiteRect) whiteRect->lower();
  m_clientArea->lower();

  // The drawing surfaces exist from now on, shown or not.
  for (QWidget* surface : {static_cast<QWidget*>(m_clientArea), GetDlgItem(IDC_STRIP)}) {
    QResizeEvent sized(surface->size(), QSize());
    QCoreApplication::sendEvent(surface, &sized);
  }

  // Tab order: template order.
  QWidget* previous = nullptr;
  for (QWidget* control : m_templateControls) {
    if (!(control->focusPolicy() & Qt::TabFocus)) continue;
    if (previous) setTabOrder(previous, control);
    previous = control;
  }

  m_windowMenu = new platform::WindowMenu(
      this, [this](unsigned id, long param) { Dispatch([=] { OnSysCommand(id, param); }); });

  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help->setContext(Qt::WindowShortcut);
  connect(help, &QShortcut::activated, this, [this] { emit helpRequested(); });
}

QWidget* CReaderDlg::GetDlgItem(int id) const {
  for (const auto& entry : m_controlsById) {
    if (entry.first == id) return entry.second;
  }
  return nullptr;
}

void CReaderDlg::DoDataExchange() {
  m_strip = qobject_cast<CStripControl*>(GetDlgItem(IDC_STRIP));
  m_downloadLink = qobject_cast<CLinkLabel*>(GetDlgItem(IDC_DOWNLOAD_LINK));
  m_downloadLink->SubclassWindow();
  m_buyLink = qobject_cast<CLinkLabel*>(GetDlgItem(IDC_BUY_LINK));
  m_buyLink->SubclassWindow();
  m_prevButton = qobject_cast<CButton*>(GetDlgItem(IDC_PREV_IMAGE));
  m_nextButton = qobject_cast<CButton*>(GetDlgItem(IDC_NEXT_IMAGE));
  m_stripLeftButton = qobject_cast<CButton*>(GetDlgItem(IDC_STRIP_LEFT));
  m_stripRightButton = qobject_cast<CButton*>(GetDlgItem(IDC_STRIP_RIGHT));
  m_openButton = qobject_cast<CButton*>(GetDlgItem(IDC_OPEN_DB));
  m_saveImageButton = qobject_cast<CButton*>(GetDlgItem(IDC_SAVE_IMAGE));
  m_saveAllButton = qobject_cast<CButton*>(GetDlgItem(IDC_SAVE_ALL));
  m_aboutButton = qobject_cast<CButton*>(GetDlgItem(IDC_ABOUT));
  m_exitButton = qobject_cast<CButton*>(GetDlgItem(IDOK));
}

bool CReaderDlg::OnInitDialog() {
  DoDataExchange();
  ConnectCommands();
  m_downloadLink->SetLink(g_downloadAddress);
  m_buyLink->SetLink(g_purchaseAddress);
  if (m_windowMenu) {
    const QString about = LoadStringResource(IDS_ABOUT_ITEM);
    if (!about.isEmpty()) {
      m_windowMenu->AppendSeparator();
      m_windowMenu->AppendItem(IDM_ABOUT, about);
    }
  }
  setWindowIcon(m_icon);  // one call sets both the large and the small icon
  m_prevButton->SetBitmap(LoadBitmapResource(IDB_PREV_IMAGE));
  m_nextButton->SetBitmap(LoadBitmapResource(IDB_NEXT_IMAGE));
  m_stripRightButton->SetBitmap(LoadBitmapResource(IDB_STRIP_RIGHT));
  m_stripLeftButton->SetBitmap(LoadBitmapResource(IDB_STRIP_LEFT));
  m_openButton->SetBitmap(LoadBitmapResource(IDB_OPEN_DB));
  m_saveImageButton->SetBitmap(LoadBitmapResource(IDB_SAVE_IMAGE));
  m_saveAllButton->SetBitmap(LoadBitmapResource(IDB_SAVE_ALL));
  m_exitButton->SetBitmap(LoadBitmapResource(IDB_EXIT));
  m_aboutButton->SetBitmap(LoadBitmapResource(IDB_ABOUT));
  return true;
}

void CReaderDlg::ConnectCommands() {
  auto route = [this](QAbstractButton* button, void (CReaderDlg::*handler)()) {
    connect(button, &QAbstractButton::clicked, this, [this, handler] { RunCommand(handler); });
  };
  route(m_exitButton, &CReaderDlg::OnOK);
  route(m_openButton, &CReaderDlg::OnOpenDatabase);
  route(m_nextButton, &CReaderDlg::OnNextImage);
  route(m_prevButton, &CReaderDlg::OnPrevImage);
  route(m_stripLeftButton, &CReaderDlg::OnStripLeft);
  route(m_stripRightButton, &CReaderDlg::OnStripRight);
  route(m_saveImageButton, &CReaderDlg::OnSaveImage);
  route(m_saveAllButton, &CReaderDlg::OnSaveAllImages);
  route(m_aboutButton, &CReaderDlg::OnAbout);
  connect(m_strip, &CStripControl::clicked, this,
          [this] { RunCommand(&CReaderDlg::OnStripClicked); });
  route(qobject_cast<QAbstractButton*>(GetDlgItem(IDC_WHERE_IMAGES)), &CReaderDlg::OnWhereImages);
}

void CReaderDlg::RunCommand(void (CReaderDlg::*handler)()) { Dispatch([this, handler] { (this->*handler)(); }); }

void CReaderDlg::Dispatch(const std::function<void()>& command) {
  m_lastSequenceMessages.clear();  // a user's command always reports
  try {
    command();
  } catch (const platform::CFileException& error) {
    platform::ReportFileException(error);
  }
}

QIcon CReaderDlg::OnQueryDragIcon() const {
  // No platform here drags a minimised window; the icon is there for whoever asks.
  return m_icon;
}

void CReaderDlg::OnOK() { accept(); }

void CReaderDlg::OnWhereImages() {
  platform::MessageRequest request;
  request.owner = this;
  request.text = kWhereImagesText;
  request.caption = kWhereImagesCaption;
  request.icon = platform::Icon::Information;
  request.buttons = platform::Buttons::Ok;
  platform::Prompts().ShowMessage(request);
}

void CReaderDlg::OnAbout() {
  CAboutDlg about;
  about.DoModal();
}

void CReaderDlg::OnSysCommand(unsigned id, long param) {
  if (((id & 0xFFFFu) & 0xFFF0u) == IDM_ABOUT) {
    OnAbout();
    return;
  }
  m_windowMenu->DefaultCommand(id, param);
}

void CReaderDlg::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
    // No default button: Enter presses the focused push button, otherwise it is Exit.
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button && button->isVisible() && button->isEnabled()) {
      button->click();
    } else {
      RunCommand(&CReaderDlg::OnOK);
    }
    return;
  }
  QDialog::keyPressEvent(event);
}

QColor CReaderDlg::ButtonFaceColor() const { return palette().color(QPalette::Window); }

// ---------------------------------------------------------------------------------------
// Opening a database and drawing the views.

void CReaderDlg::OnOpenDatabase() {
  platform::FileDialogRequest request;
  request.owner = this;
  request.save = false;
  request.defaultExtension = ".PDB";
  request.initialName = "DaubrixProImagesHR.PDB";
  request.filter = "Palm Database File (*.PDB)|*.PDB||";
  request.fileMustExist = true;
  const std::optional<std::string> path = platform::Prompts().ShowFileDialog(request);
  if (!path) return;
  OpenChosenDatabase(*path);
}

void CReaderDlg::OpenDatabaseFile(const std::string& path) {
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
  if (m_imageCount > 0) {
    m_current = std::clamp(m_current, 0, m_imageCount - 1);
  }
  m_firstVisible = std::clamp(m_firstVisible, 0, std::max(0, m_imageCount - kSlots));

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
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_repaintPosted = false;
        OnPaint();
      },
      Qt::QueuedConnection);
}

void CReaderDlg::RunRepaintSequence(bool byRepaintRequest) {
  if (m_inSequence) {
    m_sequenceAgain = true;
    return;
  }
  CollectingPrompts collector(platform::Prompts());
  {
    struct Running {
      bool& flag;
      explicit Running(bool& f) : flag(f) { flag = true; }
      ~Running() { flag = false; }
    } running(m_inSequence);
    platform::ScopedPrompts scope(&collector);
    DrawStrip();
    DefaultPaint();
    ShowImage(m_current);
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
}

void CReaderDlg::ReportSequenceMessages(const std::vector<platform::MessageRequest>& raised,
                                        bool byRepaintRequest) {
  std::vector<platform::MessageRequest> toShow;
  for (const platform::MessageRequest& message : raised) {
    if (byRepaintRequest && CollectingPrompts::Contains(m_lastSequenceMessages, message)) continue;
    toShow.push_back(message);
  }
  // Remembered before anything is shown: a repaint while a message is up repeats nothing.
  m_lastSequenceMessages = raised;
  for (const platform::MessageRequest& message : toShow) platform::Prompts().ShowMessage(message);
}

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
  return true;
}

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
  for (int s = 0; s < kSlots; ++s) {
    DrawThumbnail(m_firstVisible + s, kThumbLeft + kSlotPitch * s, kThumbTop);
  }
  MarkSelection(false);
}

void CReaderDlg::DrawSelectionFrame(int slot, const QColor& color) {
  platform::CDC dc(m_strip);
  // Four one-pixel outlines, innermost first, each one pixel larger on every side.
  for (int grow = 0; grow < 4; ++grow) {
    const QPoint topLeft(7 + kSlotPitch * slot - grow, 6 - grow);
    const QPoint bottomRight(75 + kSlotPitch * slot + grow, 61 + grow);  // exclusive
    dc.FrameRect(QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())),
                 color);
  }
}

void CReaderDlg::MarkSelection(bool eraseOnly) {
  if (g_markedIndex != -1) DrawSelectionFrame(g_markedIndex - m_firstVisible, ButtonFaceColor());
  if (!eraseOnly && m_firstVisible <= m_current && m_current < m_firstVisible + kSlots) {
    DrawSelectionFrame(m_current - m_firstVisible, kSelectionBlue);
    g_markedIndex = m_current;
  } else {
    g_markedIndex = -1;
  }
}

// ---------------------------------------------------------------------------------------
// Repaint requests of the system.

void CReaderDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!m_windowWatched && windowHandle()) {
    windowHandle()->installEventFilter(this);
    m_windowWatched = true;
  }
}

bool CReaderDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose) {
    // Exposed (shown, restored, uncovered): the system asks for a repaint.
    if (windowHandle()->isExposed()) RequestRepaint();
  }
  return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Navigation.

void CReaderDlg::CenterStripOnCurrent() {
  MarkSelection(true);
  if (m_current - 4 < 0) {
    m_firstVisible = 0;
  } else if (m_current + 5 > m_imageCount) {
    m_firstVisible = m_imageCount - kSlots;
  } else {
    m_firstVisible = m_current - 4;
  }
  DrawStrip();
}

void CReaderDlg::OnNextImage() {
  if (m_imageCount <= 0) return;
  if (m_current < m_imageCount - 1) ++m_current;
  if (!ShowImage(m_current)) --m_current;
  if (m_current < m_firstVisible || m_current >= m_firstVisible + kSlots) CenterStripOnCurrent();
}

void CReaderDlg::OnPrevImage() {
  if (m_imageCount <= 0) return;
  if (m_current > 0) --m_current;
  ShowImage(m_current);
  if (m_current < m_firstVisible || m_current >= m_firstVisible + kSlots) CenterStripOnCurrent();
}

void CReaderDlg::OnStripLeft() {
  if (m_imageCount <= 0) return;
  MarkSelection(true);
  m_firstVisible -= 8;
  if (m_firstVisible < 0) m_firstVisible = 0;
  DrawStrip();
}

void CReaderDlg::OnStripRight() {
  if (m_imageCount <= 0 || m_imageCount < kSlots) return;
  MarkSelection(true);
  m_firstVisible += 8;
  if (m_firstVisible > m_imageCount - kSlots) m_firstVisible = m_imageCount - kSlots;
  DrawStrip();
}

void CReaderDlg::OnStripClicked() {
  const int x = m_strip->mapFromGlobal(QCursor::pos()).x();
  m_current = m_firstVisible + (x - 5) / kSlotPitch;  // truncates toward zero
  ShowImage(m_current);
}

// ---------------------------------------------------------------------------------------
// Exporting.

namespace {

const char kBitmapFilter[] = "Bitmap (*.bmp)|*.bmp|All Files (*.*)|*.*||";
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
// with no way to stop it.
class SaveProgress final : public QProgressDialog {
 public:
  SaveProgress(QWidget* owner, int count)
      : QProgressDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Save All Images"));
    setWindowModality(Qt::WindowModal);
    setCancelButton(nullptr);
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(800);
    setRange(0, count);
    setValue(0);
  }
  // Shows the step; redrawn at most every few hundredths of a second, so that the
  // progress costs next to nothing beside the writing.
  void Step(int done, int count, const std::string& name) {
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
  void reject() override {}  // Escape does not stop the run
  void closeEvent(QCloseEvent* event) override { event->ignore(); }

 private:
  QElapsedTimer m_sinceUpdate;
};

}  // namespace

void CReaderDlg::OnSaveImage() {
  if (m_imageCount <= 0) return;
  platform::FileDialogRequest request;
  request.owner = this;
  request.save = true;
  request.initialName = Format("DaubrixImage%d", m_current + 1);
  request.defaultExtension = "bmp";
  request.filter = kBitmapFilter;
  request.hideReadOnly = true;
  request.overwritePrompt = true;
  const std::optional<std::string> path = platform::Prompts().ShowFileDialog(request);
  if (!path) return;
  auto [folder, name] = SplitChosenPath(*path);
  m_exportFolder = folder;
  SaveImage(m_current, name);
}

void CReaderDlg::OnSaveAllImages() {
  if (m_imageCount <= 0) return;
  platform::FileDialogRequest request;
  request.owner = this;
  request.save = true;
  request.initialName = "DaubrixImage";
  request.filter = kBitmapFilter;
  request.hideReadOnly = true;
  const std::optional<std::string> path = platform::Prompts().ShowFileDialog(request);
  if (!path) return;
  auto [folder, base] = SplitChosenPath(*path);

  platform::MessageRequest confirm;
  confirm.owner = this;
  confirm.text = Format(kSaveAllFormat, base.c_str(), base.c_str(), base.c_str(), m_imageCount);
  confirm.caption = "Save all images?";
  confirm.icon = platform::Icon::Question;
  confirm.buttons = platform::Buttons::OkCancel;
  if (platform::Prompts().ShowMessage(confirm) != platform::Answer::Ok) return;
  m_exportFolder = folder;
  SaveAllImages(base);
}

bool CReaderDlg::SaveImage(std::int32_t n, std::string name) {
  if (name.empty()) name = Format("Image%d", n);
  const std::uint8_t* image = nullptr;
  std::int32_t imageSize = 0;
  if (!m_database.LoadImage(static_cast<std::uint32_t>(n), image, imageSize)) {
    platform::MessageRequest failure;
    failure.owner = this;
    failure.text = "Can't Read Palm database.";
    failure.caption = "Error";
    failure.icon = platform::Icon::Error;
    failure.buttons = platform::Buttons::Ok;
    platform::Prompts().ShowMessage(failure);
    return false;
  }
  CPicture picture;
  picture.LoadFromMemory(image, imageSize);
  picture.SaveToBitmapFile(m_exportFolder + name);
  return true;
}

bool CReaderDlg::SaveAllImages(std::string base) {
  const auto progress = std::make_unique<SaveProgress>(this, m_imageCount);
  for (std::int32_t i = 0; i < m_imageCount; ++i) {
    const std::string name = Format("%s%d.bmp", base.c_str(), i + 1);
    progress->Step(i, m_imageCount, name);
    SaveImage(i, name);
  }
  return true;
}
