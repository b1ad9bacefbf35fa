/*
 * Builds a palette from a fixed table, one row for each colour role, and puts it on a window.
 * LightPalette() copies each row into the three colour groups, then adds the translucent
 * placeholder colour, which the table's opaque colours cannot express. UseLightPalette() builds a
 * fresh palette at each call, so no state is shared.
 */
#include "platform/qt_palette.h"

#include <QColor>
#include <QWidget>

namespace platform {
namespace {

// Colours are written 0xRRGGBB. The alpha byte may stay zero because QColor(QRgb) ignores it and
// gives an opaque colour.
struct RoleColours {
  QPalette::ColorRole role;
  QRgb normal;  // active and inactive
  QRgb disabled;
};

// clang-format off
constexpr RoleColours kLight[] = {
    {QPalette::WindowText,      0x000000, 0xbebebe},
    {QPalette::Button,          0xefefef, 0xefefef},
    {QPalette::Light,           0xffffff, 0xffffff},
    {QPalette::Midlight,        0xcacaca, 0xcacaca},
    {QPalette::Dark,            0x9f9f9f, 0xbebebe},
    {QPalette::Mid,             0xb8b8b8, 0xb8b8b8},
    {QPalette::Text,            0x000000, 0xbebebe},
    {QPalette::BrightText,      0xffffff, 0xffffff},
    {QPalette::ButtonText,      0x000000, 0xbebebe},
    {QPalette::Base,            0xffffff, 0xefefef},
    {QPalette::Window,          0xefefef, 0xefefef},
    {QPalette::Shadow,          0x767676, 0xb1b1b1},
    {QPalette::Highlight,       0x308cc6, 0x919191},
    {QPalette::HighlightedText, 0xffffff, 0xffffff},
    {QPalette::Link,            0x0000ff, 0x0000ff},
    {QPalette::LinkVisited,     0xff00ff, 0xff00ff},
    {QPalette::AlternateBase,   0xf7f7f7, 0xf7f7f7},
    {QPalette::NoRole,          0x000000, 0x000000},
    {QPalette::ToolTipBase,     0xffffdc, 0xffffdc},
    {QPalette::ToolTipText,     0x000000, 0x000000},
};
// clang-format on

}  // namespace

QPalette LightPalette() {
  QPalette palette;
  for (const RoleColours& entry : kLight) {
    // Both groups take the same colour, so a window keeps its look when it loses the focus: button
    // text stays 0x000000 and turns 0xbebebe only when disabled.
    palette.setColor(QPalette::Active, entry.role, QColor(entry.normal));
    palette.setColor(QPalette::Inactive, entry.role, QColor(entry.normal));
    palette.setColor(QPalette::Disabled, entry.role, QColor(entry.disabled));
  }
  // Half-transparent black, as hints in empty fields are shown.
  const QColor placeholder(0, 0, 0, 128);
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::PlaceholderText, placeholder);
  return palette;
}

void UseLightPalette(QWidget* window) { window->setPalette(LightPalette()); }

}  // namespace platform
