// The folders the file dialogs start in: Open Images in the folder of the database opened
// last, the save dialogs in the folder written to last, each taken from the path really
// opened or written (typed or clicked). Within a run they come from what the run did;
// across runs from QSettings under the application's id ($XDG_CONFIG_HOME, by default
// ~/.config, then example.daubrix.DXRReader/settings.conf). The settings are read and
// written only while their file is a regular file or absent, so that a FIFO or a device
// there never blocks the window; otherwise nothing is remembered, silently.
#pragma once

#include <QString>
#include <string>

namespace ui::common::folders {

// The file the settings live in.
QString SettingsFile();

// Where Open Images starts: the folder of the database opened last (in this run, else
// the remembered one), the home folder when that folder is gone; empty when none is known.
std::string OpenStart();
// The same for the save dialogs and the folder written to last.
std::string SaveStart();

// A database was opened (from the dialog, a drop or the command line): its folder is
// where Open Images starts from now on.
void DatabaseOpened(const std::string& path);
// An export into `folder` was confirmed in a save dialog (empty: the current folder).
void ExportChosen(const std::string& folder);

// Forgets what this run has used (for tests of a new run).
void StartNewRun();

}  // namespace ui::common::folders
