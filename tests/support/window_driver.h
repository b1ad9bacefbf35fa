// Drives the reader window as a person would, for the tests and the benchmarks alike: no
// test framework here.
#pragma once

class CReaderDlg;

namespace windowdriver {

// Clicks the button with id `id`.
void Press(CReaderDlg& dlg, int id);

// A click on the strip: the pointer rests at column x while the press itself is reported
// elsewhere; the handler goes by where the pointer is.
void ClickStrip(CReaderDlg& dlg, int x);

}  // namespace windowdriver
