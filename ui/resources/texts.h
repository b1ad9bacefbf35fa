// Texts the program shows in more than one place, and the long ones.
#pragma once

// The caption of the reader window and of the about box, also in the --version line.
inline constexpr char g_productCaption[] = "Daubrix Zerevor Erivaz 1.0beta";

// The download link's text, in the reader window and in the about box.
inline constexpr char g_downloadText[] = "Download Daubrix-PRO for your Palm!";

// The message of the reader window's "Where can I find" button.
inline constexpr char g_whereImagesCaption[] = "Where can I find my Daubrix-PRO images?";
inline constexpr char g_whereImagesText[] =
    " Where can I find my Daubrix-PRO images?\n"
    "--------------------------------------------------------------------------------------\n"
    "\n"
    "Your image file is located in your 'Backup' directory that is in Palm user directory, \n"
    "typically found in:\t\n"
    "\t\t'C:\\Program Files\\Palm\\UserName\\Backup' or similar. \n"
    "file name is: \n"
    "\t\t'DaubrixProImagesHR.PDB' - for HiRes version. \n"
    " \n"
    "Make sure you installed latest Daubrix-PRO version (1.8.6 or upper) on your palm \n"
    "and you HotSynced your device recently. \n";
