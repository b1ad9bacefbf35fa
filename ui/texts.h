// Texts the program shows in more than one place.
#pragma once

// The caption of the reader window and of the about box; the version line names it too.
inline constexpr char g_productCaption[] = "Daubrix Zerevor Erivaz 1.0beta";

// The download link's text, in the reader window and in the about box.
inline constexpr char g_downloadText[] = "Download Daubrix-PRO for your Palm!";
