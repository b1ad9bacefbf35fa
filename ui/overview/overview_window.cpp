/*
 * Shows the database's pictures as a scrolling grid of thumbnails and turns keys, clicks, drags
 * and menu choices into selection changes or requests to the host. Reload takes path and count
 * from the host and leaves either a grid or a message; Relayout fits the grid to the viewport, and
 * UpdateVisible tells the thumbnails which pictures are in view. Arrow keys and clicks change the
 * selection through Select, which also scrolls, repaints and notifies assistive technology. The
 * accessible classes read the same grid and selection, presenting the viewport as a list of
 * pictures.
 */
#include "ui/overview/overview_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QToolTip>
#include <QWindow>
#include <algorithm>

#include "database/bitmap_file.h"
#include "ui/common/clipboard_drag.h"
#include "ui/common/shown_picture.h"
#include "ui/overview/context_menu.h"
#include "ui/overview/overview_host.h"

namespace ui::overview {

namespace {

const QString kSizeKey = QStringLiteral("overview/size");

// QSettings cannot be copied; the object is built directly in the caller. Used as a temporary, it
// writes its changes out when it is destroyed at the end of the statement.
QSettings Settings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral(DXR_APP_ID),
                   QStringLiteral("settings"));
}

// The viewport, a class of its own so that assistive technology finds the pictures in it.
class GridViewport : public QWidget {
 public:
  GridViewport(OverviewWindow* window) : QWidget(window), m_window(window) {}
  OverviewWindow* Window() const { return m_window; }

 private:
  OverviewWindow* m_window;
};

}  // namespace

// One thumbnail for assistive technology.
class ItemAccessible : public QAccessibleInterface {
 public:
  ItemAccessible(OverviewWindow* window, std::int32_t index) : m_window(window), m_index(index) {}
  // Items stay cached when the database changes, so one whose index lies beyond the new count
  // reports itself invalid.
  bool isValid() const override { return m_window && m_index < m_window->CurrentGrid().count; }
  // There is no QObject behind a thumbnail; indexOfChild relies on this null to recognise an item.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return m_window ? m_window->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return m_window ? QAccessible::queryAccessibleInterface(m_window->viewport()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    if (!m_window || t != QAccessible::Name) return QString();
    return m_window->ItemName(m_index);
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!m_window) return QRect();
    const QRect cell = m_window->CellRect(m_index);
    // Assistive technology expects screen coordinates, while CellRect gives those of the viewport.
    return QRect(m_window->viewport()->mapToGlobal(cell.topLeft()), cell.size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!m_window) return s;
    s.selectable = true;
    s.focusable = true;
    s.selected = m_window->Selected().IsSelected(m_index);
    s.focused = m_window->hasFocus() && m_window->Selected().Focus() == m_index;
    s.invisible = !m_window->viewport()->rect().intersects(m_window->CellRect(m_index));
    s.offscreen = s.invisible;
    return s;
  }
  std::int32_t Index() const { return m_index; }

 private:
  // Becomes null when the window is destroyed, which the methods above test before using it.
  QPointer<OverviewWindow> m_window;
  std::int32_t m_index;
};

// The grid: a list whose items are the pictures, made as they are asked for.
class GridAccessible : public QAccessibleWidget {
 public:
  explicit GridAccessible(GridViewport* viewport)
      : QAccessibleWidget(viewport, QAccessible::List, QStringLiteral("All pictures")),
        m_window(viewport->Window()) {}
  // Registering an item in child() handed it to QAccessible, so it is deleted by its identifier
  // here.
  ~GridAccessible() override {
    for (const auto& item : m_items) QAccessible::deleteAccessibleInterface(item.second);
  }
  int childCount() const override { return std::max(m_window->CurrentGrid().count, 0); }
  // An item is created on the first request for its index and found again by its registered
  // identifier, so repeated requests return the same object.
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    const auto found = m_items.find(index);
    if (found != m_items.end()) return QAccessible::accessibleInterface(found->second);
    auto* item = new ItemAccessible(m_window, index);
    m_items.emplace(index, QAccessible::registerAccessibleInterface(item));
    return item;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // These tests justify the cast below: a list item without a QObject is taken for an
    // ItemAccessible. Another kind of child with the same two traits would break it.
    if (!child || child->role() != QAccessible::ListItem || child->object()) return -1;
    return static_cast<const ItemAccessible*>(child)->Index();
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const std::int32_t index = m_window->IndexAt(m_window->viewport()->mapFromGlobal(QPoint(x, y)));
    return index >= 0 ? child(index) : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return QStringLiteral("All pictures");
    if (t == QAccessible::Description) return m_window->Message();
    return QAccessibleWidget::text(t);
  }

 private:
  OverviewWindow* m_window;
  mutable std::unordered_map<int, QAccessible::Id> m_items;
};

namespace {
// Qt offers objects of other classes to this factory too, and null leaves them to others.
// GridViewport has no Q_OBJECT, so qobject_cast could not tell it apart.
QAccessibleInterface* GridFactory(const QString&, QObject* object) {
  if (auto* viewport = dynamic_cast<GridViewport*>(object)) return new GridAccessible(viewport);
  return nullptr;
}
}  // namespace

OverviewWindow::OverviewWindow(Host& host, QWidget* owner)
    : QAbstractScrollArea(owner), m_host(host) {
  // A static initialiser runs once, however many windows are created, so the factory is installed
  // a single time.
  static const bool factory = [] {
    QAccessible::installFactory(GridFactory);
    return true;
  }();
  (void)factory;
  // Despite its owner this is a window of its own; closing it merely hides it, so selection and
  // thumbnails survive until it is shown again.
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setObjectName(QStringLiteral("Overview"));
  setViewport(new GridViewport(this));
  // Without tracking, moves arrive only while a button is held, which is all that starting a drag
  // needs. The background is left to paintEvent.
  viewport()->setMouseTracking(false);
  viewport()->setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A bar that is always there keeps the viewport's width independent of the number of rows, so
  // the column count cannot change because a bar appears.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  verticalScrollBar()->setSingleStep(kCellHeight / 3);
  const QSize remembered = Settings().value(kSizeKey).toSize();
  // A missing setting reads as an invalid size, and the default applies.
  resize(remembered.isValid() ? remembered : QSize(820, 600));
  // A finished thumbnail repaints its own cell, and nothing if it has been scrolled out of view by
  // then.
  connect(&m_thumbnails, &Thumbnails::made, this, [this](std::int32_t index) {
    const QRect cell = CellRect(index);
    if (viewport()->rect().intersects(cell)) viewport()->update(cell);
  });
  auto* all = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this);
  connect(all, &QShortcut::activated, this, [this] { m_host.Run(Host::Command::SaveAllImages); });
  Reload();
}

OverviewWindow::~OverviewWindow() = default;

// Path and count are remembered for Follow to compare with the host's later. Any message means an
// empty grid, so painting, keys and clicks find no pictures to act on.
void OverviewWindow::Reload() {
  m_path = m_host.DatabasePath();
  m_count = m_host.PictureCount();
  m_file.Close();
  m_message.clear();
  const bool opened = !m_path.empty() && m_file.Open(m_path) == ReadFailure::None;
  if (m_path.empty()) {
    m_message = QStringLiteral("No database open");
  } else if (!opened || m_count <= 0) {
    m_message = QStringLiteral("Can't Read Palm database.");
    // Why, when the file says it holds pictures.
    const std::string why =
        opened && m_file.ImageCount() > 0 ? m_file.WhyNotAPictureDatabase() : "";
    if (!why.empty()) m_message += QLatin1Char('\n') + QString::fromStdString(why);
  }
  const std::int32_t shown = m_message.isEmpty() ? m_count : 0;
  // The selection and the thumbnails' file are switched before Relayout, which reads the focus and
  // passes on size and visible range.
  m_selection.Reset(shown, m_host.CurrentPicture());
  m_thumbnails.Open(m_path);
  const QString name = QFileInfo(QString::fromStdString(m_path)).fileName();
  setWindowTitle(
      m_message.isEmpty()
          ? QStringLiteral("All pictures — %1 %2 — %3")
                .arg(m_count)
                .arg(m_count == 1 ? QStringLiteral("picture") : QStringLiteral("pictures"))
                .arg(name)
          : QStringLiteral("All pictures — %1").arg(name.isEmpty() ? m_message : name));
  // Relayout keeps the grid's count, so the new one has to be set here. As the columns then
  // already match, Relayout does not scroll, and ScrollTo follows once the bar has its new range.
  m_grid = MakeGrid(shown, viewport()->width());
  Relayout();
  ScrollTo(m_selection.Focus());
  viewport()->update();
  // Tells assistive technology that the list's children have changed.
  QAccessibleEvent reset(viewport(), QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&reset);
}

// A changed path or count means another database and reloads everything. If the picture already
// has the focus nothing happens, so a selection of several pictures survives.
void OverviewWindow::Follow(std::int32_t index) {
  if (m_host.DatabasePath() != m_path || m_host.PictureCount() != m_count) {
    Reload();
    return;
  }
  if (index < 0 || index >= m_grid.count || index == m_selection.Focus()) return;
  Select(index, Selection::Mode::Replace);
}

void OverviewWindow::Relayout() {
  const std::int32_t focus = m_selection.Focus();
  // Compared before m_grid is replaced, since the old column count is gone afterwards.
  const bool columnsChange = MakeGrid(m_grid.count, viewport()->width()).columns != m_grid.columns;
  m_grid = MakeGrid(m_grid.count, viewport()->width());
  const qint64 range = std::max<qint64>(0, m_grid.ContentHeight() - viewport()->height());
  // The scroll bar counts in int, so a taller grid is capped.
  verticalScrollBar()->setRange(0, static_cast<int>(std::min<qint64>(range, INT32_MAX)));
  verticalScrollBar()->setPageStep(std::max(viewport()->height(), 1));
  // Other columns move the pictures to other rows, and the old scroll position would show
  // different ones; the focus is brought back into view.
  if (columnsChange) ScrollTo(focus);
  const qreal ratio = viewport()->devicePixelRatioF();
  m_thumbnails.SetSize(QSize(kThumbWidth, kThumbHeight), ratio);
  // Needed even without scrolling: a taller view shows more rows while the bar's value stays the
  // same.
  UpdateVisible();
}

void OverviewWindow::UpdateVisible() {
  const Range range = Visible(m_grid, Top(), viewport()->height());
  m_thumbnails.SetVisible(range.first, range.last);
}

std::int64_t OverviewWindow::Top() const { return verticalScrollBar()->value(); }

// From grid to viewport coordinates: a cell at y 104 with the view scrolled to 100 is drawn at 4.
// IndexAt goes the opposite way.
QRect OverviewWindow::CellRect(std::int32_t index) const {
  const Rect cell = m_grid.Cell(index);
  return QRect(cell.x, static_cast<int>(cell.y - Top()), cell.width, cell.height);
}

std::int32_t OverviewWindow::IndexAt(QPoint point) const {
  return m_grid.IndexAt(point.x(), point.y() + Top());
}

// A changed bar value leads to scrollContentsBy, which updates the visible range and repaints; an
// unchanged one does nothing.
void OverviewWindow::ScrollTo(std::int32_t index) {
  const std::int64_t top = ScrollToShow(m_grid, index, Top(), viewport()->height());
  verticalScrollBar()->setValue(static_cast<int>(top));
}

// Returns -1 for a picture that cannot be read, 0 for a complete one, and otherwise the number of
// bytes it lacks.
std::int64_t OverviewWindow::Missing(std::int32_t index) const {
  std::size_t missing = 0;
  if (m_file.ProbeImage(static_cast<std::uint32_t>(index), &missing) != ReadFailure::None) {
    return -1;
  }
  return static_cast<std::int64_t>(missing);
}

// Names count from one: index 4 with bytes missing becomes "Picture 5, cut short".
QString OverviewWindow::ItemName(std::int32_t index) const {
  QString name = QStringLiteral("Picture %1").arg(index + 1);
  const std::int64_t missing = Missing(index);
  if (missing < 0) name += QStringLiteral(", cannot be read");
  if (missing > 0) name += QStringLiteral(", cut short");
  return name;
}

void OverviewWindow::Select(std::int32_t index, Selection::Mode mode) {
  m_selection.Pick(index, mode);
  ScrollTo(m_selection.Focus());
  // The whole viewport is repainted because Replace and Range can clear marks on cells far from
  // the picked one.
  viewport()->update();
  NotifyFocus();
}

void OverviewWindow::NotifyFocus() {
  if (!QAccessible::isActive() || m_grid.count <= 0) return;
  QAccessibleEvent focus(viewport(), QAccessible::Focus);
  // The child number is the picture's index, the same numbering GridAccessible::child uses.
  focus.setChild(m_selection.Focus());
  QAccessible::updateAccessibility(&focus);
  QAccessibleEvent selection(viewport(), QAccessible::SelectionWithin);
  QAccessible::updateAccessibility(&selection);
}

void OverviewWindow::ShowInReader(std::int32_t index) {
  // This also covers an empty grid, where the focus is 0 and so not below the count.
  if (index < 0 || index >= m_grid.count) return;
  m_host.ShowPicture(index);
}

void OverviewWindow::SaveSelected() {
  const std::vector<std::int32_t> pictures = m_selection.Selected();
  if (!pictures.empty()) m_host.SavePictures(pictures);
}

// Copies one picture, the selected one with the lowest index, even if several are selected or the
// focus is elsewhere. If it cannot be read, the clipboard stays as it was.
void OverviewWindow::CopySelected() const {
  const std::vector<std::int32_t> pictures = m_selection.Selected();
  if (pictures.empty()) return;
  std::vector<std::uint8_t> image(kBitmapFileBytes);
  if (m_file.ReadImage(static_cast<std::uint32_t>(pictures.front()), image.data()) !=
      ReadFailure::None) {
    return;
  }
  ui::common::CopyPicture(ui::common::MakeShownPicture(
      image.data(), static_cast<std::int32_t>(image.size()), pictures.front(), m_grid.count));
}

QMimeData* OverviewWindow::DragData() const {
  const std::vector<std::int32_t> pictures = m_selection.Selected();
  std::vector<std::uint8_t> image(kBitmapFileBytes);
  // The callback refers to the local list and to one buffer reused for each picture, so it must
  // not be called after this function returns. An unreadable picture yields an empty ShownPicture.
  return ui::common::PicturesMimeData(
      static_cast<std::int32_t>(pictures.size()), [&](std::int32_t k) {
        const std::int32_t index = pictures[static_cast<std::size_t>(k)];
        if (m_file.ReadImage(static_cast<std::uint32_t>(index), image.data()) !=
            ReadFailure::None) {
          return ui::common::ShownPicture();
        }
        return ui::common::MakeShownPicture(image.data(), static_cast<std::int32_t>(image.size()),
                                            index, m_grid.count);
      });
}

void OverviewWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QPalette& colours = palette();
  painter.fillRect(event->rect(), colours.color(QPalette::Base));
  if (!m_message.isEmpty()) {
    painter.setPen(colours.color(QPalette::Text));
    painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, m_message);
    return;
  }
  const Range range = Visible(m_grid, Top(), viewport()->height());
  const QColor selected = colours.color(QPalette::Highlight);
  QColor selectedFill = selected;
  selectedFill.setAlpha(60);
  QFont small = font();
  // 85 percent of the normal size, so 10 points become 8.5. For a font set in pixels pointSizeF()
  // is -1, and the floor of 6 keeps the size valid.
  small.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.85));
  for (std::int32_t i = range.first; i < range.last; ++i) {
    const QRect cell = CellRect(i);
    // When a single thumbnail has arrived, this limits the work to its cell.
    if (!cell.intersects(event->rect())) continue;
    const QRect thumb(cell.x() + kThumbLeft, cell.y() + kThumbTop, kThumbWidth, kThumbHeight);
    if (m_selection.IsSelected(i)) {
      painter.fillRect(cell.adjusted(2, 2, -2, -2), selectedFill);
      painter.setPen(QPen(selected, 2));
      // The frame runs just outside the thumbnail, so the image drawn next does not cover it.
      painter.drawRect(thumb.adjusted(-2, -2, 1, 1));
    }
    // Null means not made yet, shown as a plain grey field; a thumbnail that was made but is
    // unreadable adds a border and words.
    const Thumbnail* made = m_thumbnails.Find(i);
    if (made && made->readable) {
      painter.drawImage(thumb.topLeft(), made->image);
    } else {
      painter.fillRect(thumb, QColor(0xe4, 0xe4, 0xe4));
      if (made) {
        painter.setPen(QColor(0x60, 0x60, 0x60));
        painter.setFont(small);
        painter.drawRect(thumb.adjusted(0, 0, -1, -1));
        painter.drawText(thumb, Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("cannot be read"));
        painter.setFont(font());
      }
    }
    if (made && made->missing > 0) {
      // A small warning sign in the thumbnail's top right corner.
      const QRectF sign(thumb.right() - 15, thumb.top() + 2, 14, 13);
      QPainterPath path;
      path.moveTo(sign.center().x(), sign.top());
      path.lineTo(sign.bottomRight());
      path.lineTo(sign.bottomLeft());
      path.closeSubpath();
      // Smoothing is on just for the triangle's slanted sides and goes off again before the
      // straight frames of later cells.
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.fillPath(path, QColor(0xf0, 0xb0, 0x00));
      painter.setPen(Qt::black);
      painter.drawPath(path);
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setFont(small);
      painter.drawText(sign.adjusted(0, 3, 0, 0), Qt::AlignCenter, QStringLiteral("!"));
      painter.setFont(font());
    }
    painter.setPen(colours.color(QPalette::Text));
    painter.drawText(QRect(cell.x(), cell.y() + kLabelTop, cell.width(), kLabelHeight),
                     Qt::AlignCenter, QString::number(i + 1));
    if (i == m_selection.Focus() && hasFocus()) {
      painter.setPen(QPen(colours.color(QPalette::Text), 1, Qt::DotLine));
      painter.drawRect(cell.adjusted(1, 1, -2, -2));
    }
  }
}

void OverviewWindow::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Relayout();
}

void OverviewWindow::scrollContentsBy(int, int) {
  // The thumbnails learn the new range before the repaint asks for them.
  UpdateVisible();
  viewport()->update();
}

void OverviewWindow::keyPressEvent(QKeyEvent* event) {
  // Other modifiers are dropped so that the exact comparisons below hold; the Enter key of the
  // keypad, for one, arrives with a keypad modifier.
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
  const bool shift = mods & Qt::ShiftModifier;
  const bool ctrl = mods & Qt::ControlModifier;
  // Set by the movement keys alone; the other cases return, so it has a value wherever it is read
  // after the switch.
  Key key;
  switch (event->key()) {
    case Qt::Key_Left: key = Key::Left; break;
    case Qt::Key_Right: key = Key::Right; break;
    case Qt::Key_Up: key = Key::Up; break;
    case Qt::Key_Down: key = Key::Down; break;
    case Qt::Key_Home: key = Key::Home; break;
    case Qt::Key_End: key = Key::End; break;
    case Qt::Key_PageUp: key = Key::PageUp; break;
    case Qt::Key_PageDown: key = Key::PageDown; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!mods) ShowInReader(m_selection.Focus());
      return;
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Space:
      if (ctrl) Select(m_selection.Focus(), Selection::Mode::Toggle);
      return;
    case Qt::Key_A:
      if (mods == Qt::ControlModifier) {
        m_selection.SelectAll();
        viewport()->update();
        NotifyFocus();
      }
      return;
    case Qt::Key_S:
      if (mods == Qt::ControlModifier) SaveSelected();
      return;
    case Qt::Key_C:
      if (mods == Qt::ControlModifier) CopySelected();
      return;
    case Qt::Key_F:
      if (!mods && m_grid.count > 0) {
        // The picture is shown first because the host's commands act on the one the reader shows.
        ShowInReader(m_selection.Focus());
        m_host.Run(Host::Command::PictureWindow);
      }
      return;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  if (m_grid.count <= 0) return;
  const std::int32_t to =
      Moved(m_selection.Focus(), key, m_grid, RowsPerPage(viewport()->height()));
  // Shift extends from the anchor, dropping the rest unless Ctrl is held too; Ctrl alone moves the
  // focus and leaves the selection, and a plain key selects just the target.
  Select(to, shift ? (ctrl ? Selection::Mode::AddRange : Selection::Mode::Range)
                   : (ctrl ? Selection::Mode::Focus : Selection::Mode::Replace));
}

void OverviewWindow::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const std::int32_t index = IndexAt(event->position().toPoint());
  // Disarmed before the cell test, so a press between cells cannot start a drag left over from an
  // earlier press.
  m_dragArmed = false;
  if (index < 0) return;
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool shift = mods & Qt::ShiftModifier;
  const bool ctrl = mods & Qt::ControlModifier;
  if (event->button() == Qt::LeftButton) {
    if (shift) {
      Select(index, ctrl ? Selection::Mode::AddRange : Selection::Mode::Range);
    } else if (ctrl) {
      Select(index, Selection::Mode::Toggle);
    } else if (!m_selection.IsSelected(index)) {
      Select(index, Selection::Mode::Replace);
    } else {
      // A plain press on a selected picture keeps the others selected, so that they can be dragged
      // together.
      Select(index, Selection::Mode::Focus);
    }
    m_pressedAt = event->position().toPoint();
    // Tested after Select, which has by then selected a picture that was not. Presses with Shift
    // or Ctrl change the selection and never start a drag.
    m_dragArmed = m_selection.IsSelected(index) && !shift && !ctrl;
  } else if (event->button() == Qt::RightButton && !m_selection.IsSelected(index)) {
    Select(index, Selection::Mode::Replace);
  }
}

void OverviewWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!m_dragArmed || !(event->buttons() & Qt::LeftButton)) return;
  // Small movements during a click do not count as a drag.
  if ((event->position().toPoint() - m_pressedAt).manhattanLength() <
      QApplication::startDragDistance()) {
    return;
  }
  // Disarmed first, so later moves of the same press do not start a second drag.
  m_dragArmed = false;
  QApplication::setOverrideCursor(Qt::BusyCursor);  // writing many files takes a while
  QMimeData* dragged = DragData();
  QApplication::restoreOverrideCursor();
  ui::common::DragMimeData(this, dragged);
}

void OverviewWindow::mouseReleaseEvent(QMouseEvent*) {}

void OverviewWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const std::int32_t index = IndexAt(event->position().toPoint());
  if (index < 0) return;
  // Reduces the selection to this picture before the reader shows it.
  Select(index, Selection::Mode::Replace);
  ShowInReader(index);
}

void OverviewWindow::contextMenuEvent(QContextMenuEvent* event) {
  // A menu opened from the keyboard has no meaningful pointer position and applies to the present
  // selection. With the mouse, an unselected picture under the pointer becomes the selection,
  // while a selected one keeps its companions.
  if (event->reason() == QContextMenuEvent::Mouse) {
    const std::int32_t index = IndexAt(viewport()->mapFromGlobal(event->globalPos()));
    if (index >= 0 && !m_selection.IsSelected(index)) Select(index, Selection::Mode::Replace);
  }
  const bool any = m_grid.count > 0;
  const bool some = m_selection.SelectedCount() > 0 && any;
  // The inner function holds its own copy of the command because it runs after this method has
  // returned. It reads the focus at that moment, not when the menu opens.
  auto onFocus = [this](Host::Command command) {
    return [this, command] {
      ShowInReader(m_selection.Focus());
      m_host.Run(command);
    };
  };
  const std::vector<MenuItem> items = {
      {QStringLiteral("Show in Picture Window"), QStringLiteral("F"),
       onFocus(Host::Command::PictureWindow), any},
      {QStringLiteral("All Pictures"), QStringLiteral("G"), [this] { raise(); }, true},
      {},
      {QStringLiteral("Copy"), QStringLiteral("Ctrl+C"), [this] { CopySelected(); }, some},
      {QStringLiteral("Save Image…"), QString(), onFocus(Host::Command::SaveImage), any},
      {QStringLiteral("Save All Images…"), QStringLiteral("Ctrl+Shift+S"),
       [this] { m_host.Run(Host::Command::SaveAllImages); }, any},
      {QStringLiteral("Save Selected Pictures…"), QStringLiteral("Ctrl+S"),
       [this] { SaveSelected(); }, some},
  };
  ShowContextMenu(this, event->globalPos(), items);
}

bool OverviewWindow::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::int32_t index = IndexAt(help->pos());
    if (index < 0) {
      QToolTip::hideText();
      return true;
    }
    // The file is probed when the tip is due, so the text does not depend on the thumbnail having
    // been made.
    const std::int64_t missing = Missing(index);
    QString tip = QStringLiteral("Picture %1 of %2").arg(index + 1).arg(m_grid.count);
    if (missing < 0) tip = QStringLiteral("cannot be read");
    if (missing > 0) tip = QStringLiteral("cut short: %1 bytes missing").arg(missing);
    // Passing the cell's rectangle makes the tip vanish as soon as the pointer leaves that cell.
    QToolTip::showText(help->globalPos(), tip, viewport(), CellRect(index));
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void OverviewWindow::closeEvent(QCloseEvent* event) {
  // A maximised or full-screen size is not stored, since it would come back as the normal window
  // size next time.
  if (!isMaximized() && !isFullScreen()) Settings().setValue(kSizeKey, size());
  QAbstractScrollArea::closeEvent(event);
}

void OverviewWindow::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // The dotted focus frame is painted only while the window has the focus, so gaining it calls for
  // a repaint.
  viewport()->update();
}

}  // namespace ui::overview
