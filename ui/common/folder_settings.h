// The folders the file dialogs start in after a restart: the folder of the database
// opened last and that of the last export, kept with QSettings under the application's
// id ($XDG_CONFIG_HOME, by default ~/.config, then example.daubrix.DXRReader/settings.conf).
// Within one run each kind of dialog starts there the first time only; after that no
// start folder is given and the dialogs go where the last one left off.
#pragma once

#include <QString>
#include <string>

namespace ui::common::folders {

// The file the settings live in.
QString SettingsFile();

// Where Open Images starts: the remembered database folder the first time in a run,
// the home folder when that folder is gone; empty when nothing is remembered or a file
// was chosen in Open Images already.
std::string OpenStart();
// The same for the save dialogs and the folder of the last export.
std::string SaveStart();

// A database was opened (from the dialog, a drop or the command line): its folder is
// remembered. `fromDialog` marks Open Images as used in this run.
void DatabaseOpened(const std::string& path, bool fromDialog);
// An export into `folder` was confirmed in a save dialog.
void ExportChosen(const std::string& folder);

// Forgets what this run has used (for tests of a new run).
void StartNewRun();

}  // namespace ui::common::folders
