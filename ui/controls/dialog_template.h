// Controls made from a dialog template: each entry gives a control's kind, text and place
// in dialog units, converted at the reader window's reference scale (base units 6 x 13:
// 1.5 and 1.625 pixels per unit, each value rounded to the nearest pixel, halves upward).
#pragma once

#include <vector>

class QWidget;

namespace ui::controls::dialog {

// The identifier of controls the program never looks up (IDC_STATIC).
inline constexpr int kNoId = -1;

inline int UnitsToX(int units) { return (units * 3 + 1) / 2; }
inline int UnitsToY(int units) { return (units * 13 + 4) / 8; }

enum class Kind {
  Strip,        // the thumbnail strip (StripControl)
  PushButton,   // Button
  FlatButton,   // Button without a frame, its text at the bottom
  WhiteRect,    // a white rectangle
  Picture,      // a bitmap at its own size
  EtchedFrame,  // an etched frame whose clicks go nowhere
  DropList,     // a drop-down list
  Text,         // static text, wrapped
  Link,         // CLinkLabel with the notify style
};

struct ControlTemplate {
  int id;
  Kind kind;
  const char* text;
  int x, y, cx, cy;  // dialog units
  int bitmap;        // pictures only
  bool visible;
};

// The name assistive technology says for a control whose text says too little.
struct AccessibleName {
  int id;
  const char* name;
};

// A dialog's template: its caption, its size in dialog units, its controls in order and
// the accessible names of some.
struct DialogTemplate {
  const char* caption;
  int cx, cy;
  std::vector<ControlTemplate> controls;
  std::vector<AccessibleName> accessibleNames;
};

// Makes the controls of `controls` as children of `parent`, in template order: each
// carries its identifier as the property "dialogId"; the first is on top of the stacking
// order, white rectangles lie beneath the rest, and the tab order is the template's.
std::vector<QWidget*> CreateControls(QWidget* parent, const std::vector<ControlTemplate>& controls);

}  // namespace ui::controls::dialog
