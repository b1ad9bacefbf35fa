/*
 * Holds the reader window's layout as constant tables and hands it out by id, together with the
 * string table. The control list and the screen reader names are joined into one template, which
 * LoadDialogTemplate returns by reference. Positions are fixed numbers that depend on each other:
 * the left arrow ends at 6 + 18 = 24, where the strip begins, and the strip ends at 24 + 450 =
 * 474, where the right arrow begins.
 */
#include "ui/resources/resource.h"

#include "ui/resources/texts.h"

namespace dialog = ui::controls::dialog;

namespace {

using dialog::Kind;

// Template 102: the reader window's controls in template order.
const std::vector<dialog::ControlTemplate> kReaderControls = {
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
    {IDC_WHERE_IMAGES, Kind::FlatButton, "<- Where can I find my Daubrix-PRO images?", 328, 70, 164,
     12, 0, true},
    {IDC_DOWNLOAD_LINK, Kind::Link, g_downloadText, 244, 34, 140, 14, 0, true},
    {IDC_BUY_LINK, Kind::Link, "Buy Daubrix-PRO, Only $14.95 USD", 244, 47, 175, 14, 0, true},
    {IDC_STATIC, Kind::Picture, "", 419, 13, 67, 39, IDB_LOGO, true},
};
// Names a screen reader says for the controls whose texts are only arrows.
const std::vector<dialog::AccessibleName> kReaderNames = {
    {IDC_PREV_IMAGE, "Previous picture"},
    {IDC_NEXT_IMAGE, "Next picture"},
    {IDC_STRIP_LEFT, "Scroll thumbnails left"},
    {IDC_STRIP_RIGHT, "Scroll thumbnails right"},
};
// Must stay below both lists: objects in one file are initialised in order, and this one is built
// from them.
const dialog::DialogTemplate kReaderTemplate = {g_productCaption, 497, 220, kReaderControls,
                                                kReaderNames};

}  // namespace

// Other ids, IDD_ABOUT included, get the empty template. Both objects are static, so the reference
// stays valid after the call.
const dialog::DialogTemplate& LoadDialogTemplate(int id) {
  static const dialog::DialogTemplate none{"", 0, 0, {}, {}};
  return id == IDD_READER ? kReaderTemplate : none;
}

QString LoadStringResource(int id) {
  switch (id) {
    case IDS_ABOUT_ITEM: return QStringLiteral("&About DXR_Reader...");
    default: return QString();
  }
}
