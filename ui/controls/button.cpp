/*
 * Adapts a push button to show a bitmap or bottom-aligned text and to act on its mnemonic at once.
 * SetBitmap and SetTextAtBottom only record the face and request a repaint; paintEvent then picks
 * one of three ways to draw, the bitmap taking precedence.
 */
#include "ui/controls/button.h"

#include <QEvent>
#include <QShortcutEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace ui::controls {

Button::Button(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  // Inside a QDialog a push button is auto-default unless told otherwise, and Enter could then
  // press it.
  setAutoDefault(false);
  setDefault(false);
}

void Button::SetBitmap(const QPixmap& bitmap) {
  m_bitmap = bitmap;
  if (bitmap.isNull()) {
    setIcon(QIcon());
  } else {
    setIcon(QIcon(bitmap));
    // Logical size: a bitmap 64 pixels wide with ratio 2 gives an icon 32 wide.
    setIconSize(bitmap.deviceIndependentSize().toSize());
  }
  update();
}

bool Button::event(QEvent* event) {
  if (event->type() == QEvent::Shortcut) {
    // The mnemonic presses the button straight away, without an animated delay.
    auto* shortcut = static_cast<QShortcutEvent*>(event);
    if (isEnabled()) {
      setFocus(Qt::ShortcutFocusReason);
      // When several controls share the mnemonic, this one only takes the focus.
      if (!shortcut->isAmbiguous()) click();
    }
    return true;
  }
  return QPushButton::event(event);
}

void Button::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  if (!m_bitmap.isNull()) {
    // Clears the style option's copy only; text() keeps the name and mnemonic.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    return;
  }
  if (!m_textAtBottom) {
    painter.drawControl(QStyle::CE_PushButton, option);
    return;
  }
  const QString text = option.text;
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);
  const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  painter.drawItemText(area, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextShowMnemonic, palette(),
                       isEnabled(), text, QPalette::ButtonText);
}

}  // namespace ui::controls
