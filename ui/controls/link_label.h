// A static text of a dialog that behaves as a web link: underlined text in link colours,
// another colour while the pointer is over it, a hand pointer, the address as its
// tooltip, and a click that opens the address (the desktop's way first, then the
// command registered for web pages) or reports why it could not.
//
// The owner creates the control as the dialog's template describes it (parent, text,
// geometry, font, style bits), binds it in its data exchange with SubclassWindow(),
// and gives it its address with SetLink() (before or after binding).
#pragma once

#include <QCursor>
#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/controls/static_control.h"

using COLORREF = std::uint32_t;  // 0x00BBGGRR

class CLinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit CLinkLabel(QWidget* parent = nullptr);
  ~CLinkLabel() override;

  // Static control styles (ui/static_control.h), kept on the control.
  unsigned GetStyle() const { return m_style; }
  void SetStyle(unsigned style);
  void ModifyStyle(unsigned remove, unsigned add) { SetStyle((m_style & ~remove) | add); }

  // Binds the control to its window: the set-up runs once, on the first call.
  void SubclassWindow();
  bool IsAttached() const { return m_attached; }

  // The address a click opens and the tooltip shows. Once bound, the control is fitted
  // to its text again; the text itself stays.
  void SetLink(const std::string& address);

  // Opens `address`; greater than 32 is success, 0 to 32 the failure's code.
  static int OpenLink(const std::string& address);

  // The failure report for `code`, as shown.
  static std::string OpenFailureText(int code);

  static QColor ToColor(COLORREF color);
  static COLORREF ToColorRef(const QColor& color);

  const std::string& Address() const { return m_address; }
  COLORREF LinkColor() const { return m_linkColor; }
  COLORREF VisitedColor() const { return m_visitedColor; }
  COLORREF HoverColor() const { return m_hoverColor; }
  bool IsHovering() const { return m_hovering; }
  bool IsVisited() const { return m_visited; }
  bool HasHandCursor() const { return m_cursor.has_value(); }

  // The text colour the control paints with now.
  COLORREF CtlColor() const;

  // Tool 1 of the tooltip: created on binding, bound to the client rectangle then.
  bool HasToolTip() const { return m_tip.created; }
  QRect ToolTipRect() const { return m_tip.rect; }
  QString ToolTipText() const { return m_tip.text; }

 protected:
  virtual void PreSubclassWindow();
  // Width and height of `text` on one line in the control's own font.
  virtual QSize TextExtent(const QString& text) const;

  void FitToText();
  void LoadHandCursor();
  void OnMouseMove(const QPoint& point);
  void OnClick();
  static void ShowOpenFailure(int code);

  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  struct ToolTip {
    bool created = false;
    QRect rect;
    QString text;
  };

  void RedrawNow();

  COLORREF m_linkColor;
  COLORREF m_visitedColor;
  COLORREF m_hoverColor;
  bool m_hovering = false;
  bool m_visited = false;
  bool m_underline = true;
  bool m_fitToText = true;
  std::string m_address;
  std::optional<QFont> m_linkFont;
  std::optional<QCursor> m_cursor;
  ToolTip m_tip;

  unsigned m_style = SS_LEFT;
  bool m_attached = false;
  bool m_pressed = false;
};
