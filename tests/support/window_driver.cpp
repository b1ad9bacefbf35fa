/*
 * Turns calls from tests into Qt clicks on the reader window's buttons and strip.
 */
#include "tests/support/window_driver.h"

#include <QAbstractButton>
#include <QCursor>
#include <QPoint>
#include <QTest>

#include "ui/controls/strip_control.h"
#include "ui/reader/reader_dlg.h"

namespace windowdriver {

// The id must belong to a QAbstractButton, as the cast is not checked.
void Press(CReaderDlg& dlg, int id) { qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id))->click(); }

void ClickStrip(CReaderDlg& dlg, int x) {
  ui::controls::StripControl* strip = dlg.Strip();
  QCursor::setPos(strip->mapToGlobal(QPoint(x, 30)));
  QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(340, 10));
}

}  // namespace windowdriver
