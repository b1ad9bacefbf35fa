// A push button as the dialog template makes it: its text stays its name and gives its
// mnemonic, and it can show a bitmap face in place of the text, or its text aligned to
// the bottom. A mnemonic clicks the button at once.
#pragma once

#include <QPixmap>
#include <QPushButton>

namespace ui::controls {

class Button : public QPushButton {
  Q_OBJECT
 public:
  explicit Button(const QString& text, QWidget* parent = nullptr);

  // Shows `bitmap` at its own pixel size instead of the text. A null bitmap leaves the
  // button without a face (it shows its text).
  void SetBitmap(const QPixmap& bitmap);
  const QPixmap& Bitmap() const { return m_bitmap; }

  void SetTextAtBottom(bool atBottom) {
    m_textAtBottom = atBottom;
    update();
  }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_bitmap;
  bool m_textAtBottom = false;
};

}  // namespace ui::controls
