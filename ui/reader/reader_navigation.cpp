// The reader window's navigation commands: next and previous picture, first and last,
// the strip buttons and clicks on the strip. The moves themselves are navigation's.
#include <QCursor>

#include "ui/controls/strip_control.h"
#include "ui/reader/navigation.h"
#include "ui/reader/reader_dlg.h"
#include "ui/reader/reader_layout.h"

namespace navigation = ui::reader::navigation;
namespace layout = ui::reader::layout;

navigation::Position CReaderDlg::Position() const {
  return navigation::Position{m_imageCount, m_current, m_firstVisible};
}

void CReaderDlg::CenterStripOnCurrent() {
  MarkSelection(true);
  m_firstVisible = navigation::CenterStrip(Position()).firstVisible;
  DrawStrip();
}

void CReaderDlg::OnNextImage() {
  if (m_imageCount <= 0) return;
  m_current = navigation::Next(Position()).current;
  if (!ShowImage(m_current)) --m_current;
  if (!navigation::InStrip(Position())) CenterStripOnCurrent();
}

void CReaderDlg::OnPrevImage() { MoveCurrent(navigation::Previous); }
void CReaderDlg::OnFirstImage() { MoveCurrent(navigation::First); }
void CReaderDlg::OnLastImage() { MoveCurrent(navigation::Last); }

// Shows the picture `step` goes to, kept there even when it cannot be drawn, and brings
// the strip to it when it lies outside.
void CReaderDlg::MoveCurrent(navigation::Position (*step)(navigation::Position)) {
  if (m_imageCount <= 0) return;
  m_current = step(Position()).current;
  ShowImage(m_current);
  if (!navigation::InStrip(Position())) CenterStripOnCurrent();
}

void CReaderDlg::OnStripLeft() {
  if (m_imageCount <= 0) return;
  MarkSelection(true);
  m_firstVisible = navigation::StripLeft(Position()).firstVisible;
  DrawStrip();
}

void CReaderDlg::OnStripRight() {
  if (m_imageCount <= 0 || m_imageCount < navigation::kSlots) return;
  MarkSelection(true);
  m_firstVisible = navigation::StripRight(Position()).firstVisible;
  DrawStrip();
}

void CReaderDlg::OnShowPicture(std::int32_t index) {
  if (index < 0 || index >= m_imageCount) return;
  m_current = index;
  ShowImage(m_current);
  if (!navigation::InStrip(Position())) CenterStripOnCurrent();
}

void CReaderDlg::GoToImage(std::int32_t index) {
  Dispatch([this, index] { OnShowPicture(index); });
}

void CReaderDlg::OnStripClicked() {
  const int x = m_strip->mapFromGlobal(QCursor::pos()).x();
  m_current = m_firstVisible + layout::SlotAt(x);
  ShowImage(m_current);
}
