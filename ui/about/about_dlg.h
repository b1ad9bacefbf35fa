// The about box: the product picture, the version line, the legal notice and three link
// labels (download, purchase, the maker's web address). A fresh object each opening:
//
//   CAboutDlg about(owner);
//   about.DoModal();
#pragma once

#include <QDialog>
#include <vector>

#include "ui/controls/link_label.h"
#include "ui/resources/resource.h"

class QPushButton;

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  enum { IDD = IDD_ABOUT };

  // Without an owner, DoModal takes the active window (else the main window).
  explicit CAboutDlg(QWidget* owner = nullptr);
  ~CAboutDlg() override;

  // Builds and initialises the box if not done yet, centres it over its owner and runs
  // it modally. IDOK after the OK button (or Enter), IDCANCEL after Escape or the close box.
  int DoModal();

  // Builds the box from its template and initialises it (links bound and addressed,
  // the focus on the OK button), without running it. Only the first call does anything.
  void Create();

  // The controls in template order (stacking from the bottom up, and the tab order).
  const std::vector<QWidget*>& Controls() const { return m_controls; }
  QWidget* GetDlgItem(int id) const;

  CLinkLabel& DownloadLink() { return m_downloadLink; }
  CLinkLabel& BuyLink() { return m_buyLink; }
  CLinkLabel& SiteLink() { return m_siteLink; }
  QPushButton* OkButton() const { return m_okButton; }

  // Dialog units of this box's template to pixels: 1.75 x 2 per unit, halves up.
  static QRect DialogRect(int x, int y, int width, int height);

 protected:
  virtual void DoDataExchange();
  virtual bool OnInitDialog();

 private:
  void CreateFromTemplate();
  void AddControl(QWidget* control, int id, unsigned style);
  void PlaceLink(CLinkLabel& link, int id, const char* text, const QRect& rect, unsigned style);

  CLinkLabel m_downloadLink;
  CLinkLabel m_buyLink;
  CLinkLabel m_siteLink;
  QPushButton* m_okButton = nullptr;
  std::vector<QWidget*> m_controls;
  bool m_created = false;
};
