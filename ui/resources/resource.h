// Identifiers of the dialog templates, controls, bitmaps, icons and strings, and access
// to the templates and the string table (the artwork loaders are in ui/controls/artwork.h).
#pragma once

#include <QString>

#include "ui/controls/artwork.h"
#include "ui/controls/dialog_template.h"

// Dialog templates.
constexpr int IDD_ABOUT = 100;
constexpr int IDD_READER = 102;

// Controls of the reader window.
constexpr int IDC_STATIC = ui::controls::dialog::kNoId;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDC_OPEN_DB = 1000;
constexpr int IDC_PREV_IMAGE = 1001;
constexpr int IDC_NEXT_IMAGE = 1002;
constexpr int IDC_STRIP_LEFT = 1004;
constexpr int IDC_STRIP_RIGHT = 1005;
constexpr int IDC_STRIP = 1011;
constexpr int IDC_SAVE_ALL = 1013;
constexpr int IDC_SAVE_IMAGE = 1014;
constexpr int IDC_USER = 1015;
constexpr int IDC_ABOUT = 1016;
constexpr int IDC_WHERE_IMAGES = 1019;
constexpr int IDC_DOWNLOAD_LINK = 1020;
constexpr int IDC_BUY_LINK = 1021;
constexpr int IDC_SITE_LINK = 1022;

// Bitmaps.
constexpr int IDB_ABOUT_PICTURE = 136;
constexpr int IDB_LOGO = 140;
constexpr int IDB_STRIP_RIGHT = 147;
constexpr int IDB_STRIP_LEFT = 148;
constexpr int IDB_SAVE_IMAGE = 150;
constexpr int IDB_OPEN_DB = 151;
constexpr int IDB_SAVE_ALL = 152;
constexpr int IDB_NEXT_IMAGE = 153;
constexpr int IDB_ABOUT = 154;
constexpr int IDB_EXIT = 155;
constexpr int IDB_PREV_IMAGE = 156;
constexpr int IDB_TITLE = 1011;

// Icons.
constexpr int IDR_MAINFRAME_ICON = 128;

// Strings.
constexpr int IDS_ABOUT_ITEM = 101;

// Window-menu commands.
constexpr unsigned IDM_ABOUT = 0x0010;

// Dialog template `id`; without caption, size or controls when there is none.
const ui::controls::dialog::DialogTemplate& LoadDialogTemplate(int id);
// The string `id` of the string table; empty when there is none.
QString LoadStringResource(int id);
