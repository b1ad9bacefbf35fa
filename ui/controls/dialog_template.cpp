#include "ui/controls/dialog_template.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "ui/controls/artwork.h"
#include "ui/controls/button.h"
#include "ui/controls/link_label.h"
#include "ui/controls/static_control.h"
#include "ui/controls/strip_control.h"

namespace ui::controls::dialog {
namespace {

// The static control with an etched frame: two pixels of edge, an interior that shows
// what lies beneath. Its clicks go nowhere.
class EtchedFrame : public QWidget {
 public:
  explicit EtchedFrame(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    PaintEtchedFrame(painter, *this, rect(), palette());
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton)
      event->accept();
    else
      QWidget::mousePressEvent(event);
  }
};

QWidget* Create(QWidget* parent, const ControlTemplate& t) {
  const QString text = QString::fromUtf8(t.text);
  switch (t.kind) {
    case Kind::Strip: {
      auto* strip = new ui::controls::StripControl(parent);
      strip->setFocusPolicy(Qt::TabFocus);
      return strip;
    }
    case Kind::PushButton:
    case Kind::FlatButton: {
      auto* button = new ui::controls::Button(text, parent);
      button->setFocusPolicy(Qt::StrongFocus);
      if (t.kind == Kind::FlatButton) {
        button->setFlat(true);
        button->SetTextAtBottom(true);
      }
      return button;
    }
    case Kind::WhiteRect: {
      auto* control = new QWidget(parent);
      QPalette white = control->palette();
      white.setColor(QPalette::Window, QColor(255, 255, 255));
      control->setPalette(white);
      control->setAutoFillBackground(true);
      return control;
    }
    case Kind::Picture: {
      auto* label = new QLabel(parent);
      label->setPixmap(LoadBitmapResource(t.bitmap));
      return label;
    }
    case Kind::EtchedFrame: return new EtchedFrame(parent);
    case Kind::DropList: {
      auto* list = new QComboBox(parent);
      list->setFocusPolicy(Qt::StrongFocus);
      return list;
    }
    case Kind::Link: {
      auto* link = new CLinkLabel(parent);
      link->setText(text);
      link->SetStyle(SS_NOTIFY);
      return link;
    }
    case Kind::Text: break;
  }
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  return label;
}

void Place(QWidget* control, const ControlTemplate& t) {
  const QRect area(UnitsToX(t.x), UnitsToY(t.y), UnitsToX(t.cx), UnitsToY(t.cy));
  if (t.kind == Kind::Picture) {
    // A picture control takes its bitmap's own size.
    auto* label = static_cast<QLabel*>(control);
    const QSize own =
        label->pixmap().isNull() ? area.size() : label->pixmap().deviceIndependentSize().toSize();
    control->setGeometry(QRect(area.topLeft(), own));
  } else if (t.kind == Kind::DropList) {
    // The template's height is that of the list when dropped; the field keeps its own.
    control->setGeometry(area.x(), area.y(), area.width(), control->sizeHint().height());
  } else {
    control->setGeometry(area);
  }
}

}  // namespace

std::vector<QWidget*> CreateControls(QWidget* parent,
                                     const std::vector<ControlTemplate>& controls) {
  std::vector<QWidget*> made;
  QWidget* whiteRect = nullptr;
  for (const ControlTemplate& t : controls) {
    QWidget* control = Create(parent, t);
    Place(control, t);
    if (t.kind != Kind::Strip && t.kind != Kind::PushButton && t.kind != Kind::FlatButton &&
        t.kind != Kind::DropList) {
      control->setFocusPolicy(Qt::NoFocus);
    }
    control->setProperty("dialogId", t.id);
    control->setVisible(t.visible);
    if (t.kind == Kind::WhiteRect) whiteRect = control;
    made.push_back(control);
  }

  // Stacking: the first control on top.
  for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->raise();
  // The white backdrop of the title area lies under the banner, the logo and the links it
  // backs: overlapping controls do not clip each other, so they paint over it.
  if (whiteRect) whiteRect->lower();

  // Tab order: template order.
  QWidget* previous = nullptr;
  for (QWidget* control : made) {
    if (!(control->focusPolicy() & Qt::TabFocus)) continue;
    if (previous) QWidget::setTabOrder(previous, control);
    previous = control;
  }
  return made;
}

}  // namespace ui::controls::dialog
