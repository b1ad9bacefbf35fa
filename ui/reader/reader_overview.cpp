#include "ui/reader/reader_overview.h"

#include <QContextMenuEvent>
#include <QKeySequence>
#include <QShortcut>
#include <functional>
#include <utility>

#include "ui/controls/strip_control.h"
#include "ui/overview/context_menu.h"
#include "ui/overview/overview_window.h"
#include "ui/picture_window/picture_window.h"
#include "ui/reader/large_view.h"
#include "ui/reader/large_view_actions.h"
#include "ui/reader/reader_dlg.h"
#include "ui/reader/reader_layout.h"

namespace ui::reader {

namespace {
const QRect kView(layout::kViewLeft, layout::kViewTop, layout::kViewWidth, layout::kViewHeight);
}  // namespace

ReaderOverview::ReaderOverview(CReaderDlg* dlg, ui::reader::LargeView& view,
                               ui::reader::LargeViewActions* extras)
    : QObject(dlg), m_dlg(dlg), m_extras(extras) {
  // The overview follows the large view, after the view extras have heard of it.
  auto shown = view.onShown;
  view.onShown = [this, shown](const ui::common::ShownPicture& picture) {
    if (shown) shown(picture);
    if (m_overview) m_overview->Follow(picture.number - 1);
  };
  // Another file opened: the overview reads it, also when it shows no picture.
  auto erased = view.onErased;
  view.onErased = [this, erased] {
    if (erased) erased();
    if (m_overview) m_overview->Follow(-1);
  };
  // G: no button's mnemonic and no other key of the window.
  auto* open = new QShortcut(QKeySequence(Qt::Key_G), dlg);
  open->setContext(Qt::WindowShortcut);
  connect(open, &QShortcut::activated, this, [this] { OpenOverview(); });
  // Right clicks over the large view and on the strip; elsewhere the window menu opens.
  dlg->ClientArea()->installEventFilter(this);
  QWidget* over = dlg->childAt(kView.center());
  if (over && over != dlg->ClientArea()) {
    m_overView = over;
    over->installEventFilter(this);
  }
  dlg->Strip()->installEventFilter(this);
  connect(extras, &ui::reader::LargeViewActions::pictureWindowOpened, this,
          &ReaderOverview::HookPictureWindow);
}

void ReaderOverview::HookPictureWindow(ui::picture_window::PictureWindow* window) {
  const std::pair<QKeySequence, std::function<void()>> keys[] = {
      {QKeySequence(Qt::Key_G), [this] { OpenOverview(); }},
      {QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Run(Command::SaveImage); }},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { Run(Command::SaveAllImages); }},
  };
  for (const auto& [key, run] : keys) {
    auto* shortcut = new QShortcut(key, window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, run);
  }
  window->installEventFilter(this);
  window->viewport()->installEventFilter(this);
}

void ReaderOverview::OpenOverview() {
  if (!m_overview) {
    m_overview = new ui::overview::OverviewWindow(*this, m_dlg);
  } else {
    m_overview->Follow(m_dlg->Current());
  }
  m_overview->show();
  m_overview->raise();
  m_overview->activateWindow();
}

ui::overview::OverviewWindow* ReaderOverview::Overview() const { return m_overview.data(); }

std::string ReaderOverview::DatabasePath() const { return m_dlg->Database().GetPath(); }
std::int32_t ReaderOverview::PictureCount() const { return m_dlg->ImageCount(); }
std::int32_t ReaderOverview::CurrentPicture() const { return m_dlg->Current(); }

void ReaderOverview::ShowPicture(std::int32_t index) {
  m_dlg->RunCommand([this, index] { m_dlg->OnShowPicture(index); });
}

void ReaderOverview::Run(Command command) {
  switch (command) {
    case Command::PictureWindow: m_extras->OpenPictureWindow(); break;
    case Command::Copy: m_extras->CopyPicture(); break;
    case Command::SaveImage: m_dlg->RunCommand(&CReaderDlg::OnSaveImage); break;
    case Command::SaveAllImages: m_dlg->RunCommand(&CReaderDlg::OnSaveAllImages); break;
  }
}

void ReaderOverview::SavePictures(const std::vector<std::int32_t>& pictures) {
  m_dlg->RunCommand([this, pictures] { m_dlg->OnSaveSelectedImages(pictures); });
}

void ReaderOverview::ShowMenu(QWidget* over, const QPoint& global) {
  const bool any = m_dlg->ImageCount() > 0;
  const bool shown = !m_extras->Current().IsNull();
  const std::vector<ui::overview::MenuItem> items = {
      {QStringLiteral("Show in Picture Window"), QStringLiteral("F"),
       [this] { Run(Command::PictureWindow); }, shown},
      {QStringLiteral("All Pictures"), QStringLiteral("G"), [this] { OpenOverview(); }, true},
      {},
      {QStringLiteral("Copy"), QStringLiteral("Ctrl+C"), [this] { Run(Command::Copy); }, shown},
      {QStringLiteral("Save Image…"), QStringLiteral("Ctrl+S"), [this] { Run(Command::SaveImage); },
       any},
      {QStringLiteral("Save All Images…"), QStringLiteral("Ctrl+Shift+S"),
       [this] { Run(Command::SaveAllImages); }, any},
  };
  ui::overview::ShowContextMenu(over, global, items);
}

bool ReaderOverview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ContextMenu) return false;
  auto* request = static_cast<QContextMenuEvent*>(event);
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  const bool onReader = widget == m_dlg->ClientArea() || widget == m_overView;
  // On the reader's client area only the large view has this menu; the rest keeps the
  // window menu.
  if (onReader && request->reason() == QContextMenuEvent::Mouse &&
      !kView.contains(widget->mapTo(m_dlg, request->pos()))) {
    return false;
  }
  if (onReader && request->reason() != QContextMenuEvent::Mouse) return false;
  ShowMenu(widget, request->globalPos());
  return true;
}

}  // namespace ui::reader
