// The Qt prompts: real message boxes and file dialogs, driven offscreen, and the
// conversions of filters and extensions behind them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/qt_prompts.h"
#include "tests/support/pdb_fixture.h"

namespace {

using platform::FileFilterEntry;

// Calls `act` with the modal widget of type W once one is shown; `act` must close it.
// Destroying the result stops waiting.
template <class W>
std::unique_ptr<QTimer> WhenShown(std::function<void(W*)> act) {
  // A modal dialog blocks its caller in an event loop of its own, so the test reaches it through a
  // timer that this loop serves. Create the timer before the blocking call and keep it in a
  // variable: a discarded result would stop waiting at once.
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(0);
  QTimer* raw = timer.get();
  QObject::connect(raw, &QTimer::timeout, [raw, act] {
    // The cast gives null when no modal widget is up or it is of another type, and the timer
    // simply tries again. A wait for a message box can therefore start while a file dialog is
    // still on top.
    if (auto* widget = qobject_cast<W*>(QApplication::activeModalWidget())) {
      // Stops before acting, because act may run the event loop itself, as Listed does, and the
      // timer would then call act again for the same widget.
      raw->stop();
      act(widget);
    }
  });
  timer->start();
  return timer;
}

QStringList ComboTexts(QFileDialog* dialog) {
  QStringList texts;
  // Looks for the combo box of Qt's own dialog by its object name. If it is missing the list stays
  // empty, and the caller's comparison fails instead of crashing.
  if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    for (int k = 0; k < types->count(); ++k) texts << types->itemText(k);
  }
  return texts;
}

// The names the dialog lists in `folder`, once it has read the folder.
std::set<std::string> Listed(QFileDialog* dialog, const std::string& folder, std::size_t atLeast) {
  std::set<std::string> names;
  auto* model = dialog->findChild<QFileSystemModel*>();
  if (!model) return names;
  const QModelIndex root = model->index(QString::fromStdString(folder));
  // Qt reads folders in the background, so rows arrive after the dialog has opened. The wait ends
  // as soon as enough are there, or fails after 60 seconds; the names found are returned either
  // way, which shows what was missing.
  if (!QTest::qWaitFor([&] { return static_cast<std::size_t>(model->rowCount(root)) >= atLeast; },
                       60000)) {
    ADD_FAILURE() << "the dialog did not list " << atLeast << " names";
  }
  for (int row = 0; row < model->rowCount(root); ++row) {
    names.insert(model->index(row, 0, root).data().toString().toStdString());
  }
  return names;
}

TEST(FileFilterTest, SplitsTheBarNotationIntoChoices) {
  struct Case {
    const char* filter;
    std::vector<FileFilterEntry> entries;
  };
  // Names and patterns alternate between the bars. Semicolons separate patterns, whose blanks and
  // empty pieces are dropped, while blanks in a name are kept. A name with no pattern after it
  // gives no entry, and a list without the closing bars is still read to its end.
  const Case cases[] = {
      {"Palm Database File (*.PDB)|*.PDB||", {{"Palm Database File (*.PDB)", {"*.PDB"}}}},
      {"Bitmap (*.bmp)|*.bmp|All Files (*.*)|*.*||",
       {{"Bitmap (*.bmp)", {"*.bmp"}}, {"All Files (*.*)", {"*.*"}}}},
      {"Pictures|*.bmp; *.dib;|Text|*.txt",
       {{"Pictures", {"*.bmp", "*.dib"}}, {"Text", {"*.txt"}}}},
      {"  Two  blanks |*.x||", {{"  Two  blanks ", {"*.x"}}}},
      {"First|*.a||Second|*.b||", {{"First", {"*.a"}}}},  // the list ends at "||"
      {"Name without pattern||", {}},
      {"A|*.a|Dangling", {{"A", {"*.a"}}}},
      {"", {}},
      {"||", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ParseFileFilter(c.filter), c.entries) << c.filter;
  }
}

TEST(FileFilterTest, QtFiltersListThePatternsAfterTheName) {
  // The patterns are added in a last pair of parentheses even where the name has its own, since Qt
  // takes the last pair as the filter. "*.*" turns into "*" because Qt would otherwise demand a
  // dot in the name.
  const QStringList filters = platform::QtNameFilters(
      {{"Bitmap (*.bmp)", {"*.bmp"}}, {"All Files (*.*)", {"*.*"}}, {"Two", {"*.a", "b*"}}});
  EXPECT_EQ(filters,
            (QStringList{"Bitmap (*.bmp) (*.bmp)", "All Files (*.*) (*)", "Two (*.a b*)"}));
}

TEST(FileFilterTest, DefaultExtensionLosesItsDot) {
  EXPECT_EQ(platform::QtDefaultSuffix(".PDB"), "PDB");
  EXPECT_EQ(platform::QtDefaultSuffix("bmp"), "bmp");
  EXPECT_EQ(platform::QtDefaultSuffix(""), "");
}

TEST(QtMessageBoxTest, ShowsExactlyWhatWasAskedAndReportsTheButton) {
  struct Case {
    platform::Icon icon;
    platform::Buttons buttons;
    enum { ClickOk, ClickCancel, PressEscape } action;
    QMessageBox::Icon qtIcon;
    QMessageBox::StandardButtons qtButtons;
    platform::Answer answer;
  };
  using platform::Answer;
  using platform::Buttons;
  using platform::Icon;
  // Escape gives the answer of the one button when there is only Ok, and Cancel when there is a
  // Cancel button.
  const Case cases[] = {
      {Icon::Error, Buttons::Ok, Case::ClickOk, QMessageBox::Critical, QMessageBox::Ok, Answer::Ok},
      {Icon::Warning, Buttons::Ok, Case::PressEscape, QMessageBox::Warning, QMessageBox::Ok,
       Answer::Ok},
      {Icon::Question, Buttons::OkCancel, Case::ClickOk, QMessageBox::Question,
       QMessageBox::Ok | QMessageBox::Cancel, Answer::Ok},
      {Icon::Information, Buttons::OkCancel, Case::ClickCancel, QMessageBox::Information,
       QMessageBox::Ok | QMessageBox::Cancel, Answer::Cancel},
      {Icon::None, Buttons::OkCancel, Case::PressEscape, QMessageBox::NoIcon,
       QMessageBox::Ok | QMessageBox::Cancel, Answer::Cancel},
  };
  QWidget owner;
  for (const Case& c : cases) {
    // The position in the table labels the case, as it has no name; this works because c is a
    // reference into the array.
    SCOPED_TRACE(static_cast<int>(&c - cases));
    platform::MessageRequest request;
    request.owner = &owner;
    // A tag, a line break and a tab at the end, which have to come through unchanged. Left to
    // guess the format, Qt could take the tag for markup.
    request.text = "Can not <b>allocate</b>\nenough memory\t";
    request.caption = "CPicture Error";
    request.icon = c.icon;
    request.buttons = c.buttons;

    // Without this flag a ShowMessage that returned the right answer without showing a box would
    // skip every check in the lambda and pass.
    bool shown = false;
    auto driver = WhenShown<QMessageBox>([&](QMessageBox* box) {
      shown = true;
      EXPECT_EQ(box->text().toStdString(), request.text);
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      EXPECT_EQ(box->windowTitle().toStdString(), request.caption);
      EXPECT_EQ(box->icon(), c.qtIcon);
      EXPECT_EQ(box->standardButtons(), c.qtButtons);
      EXPECT_EQ(box->parentWidget(), &owner);
      switch (c.action) {
        case Case::ClickOk: box->button(QMessageBox::Ok)->click(); break;
        case Case::ClickCancel: box->button(QMessageBox::Cancel)->click(); break;
        case Case::PressEscape: QTest::keyClick(box, Qt::Key_Escape); break;
      }
    });
    platform::QtPrompts prompts;
    EXPECT_EQ(prompts.ShowMessage(request), c.answer);
    EXPECT_TRUE(shown);
  }
}

class QtFileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three endings of pdb and two of bmp in mixed case, one other file and one name without a
    // dot. The counts handed to Listed, 3, 2 and 7, come from this list.
    for (const char* name : {"a.pdb", "B.PDB", "d.Pdb", "x.bmp", "Y.BMP", "c.txt", "noext"}) {
      dir.Write(name, fixture::Bytes(1, 0));
    }
  }

  fixture::TempDir dir;
  QWidget owner;
  platform::QtPrompts prompts;
};

TEST_F(QtFileDialogTest, OpenDialogListsMatchesInAnyCaseAndAddsTheExtension) {
  platform::FileDialogRequest request;
  request.owner = &owner;
  request.defaultExtension = ".PDB";
  request.filter = "Palm Database File (*.PDB)|*.PDB||";
  request.fileMustExist = true;

  auto driver = WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    dialog->setDirectory(QString::fromStdString(dir.Path()));  // the user goes there
    EXPECT_EQ(dialog->parentWidget(), &owner);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->defaultSuffix(), "PDB");
    EXPECT_EQ(ComboTexts(dialog), QStringList{"Palm Database File (*.PDB)"});
    EXPECT_EQ(Listed(dialog, dir.Path(), 3), (std::set<std::string>{"B.PDB", "a.pdb", "d.Pdb"}));
    // The bare "B" has to gain the default extension in its own case, giving B.PDB, a file that
    // exists. "a" would not do where case matters, because the file there is a.pdb.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("B");
    // QFileDialog makes accept protected, while it is public in QDialog, so the call goes through
    // the base class.
    static_cast<QDialog*>(dialog)->accept();  // the Open or Save button
  });
  EXPECT_EQ(prompts.ShowFileDialog(request), dir.File("B.PDB"));
}

TEST_F(QtFileDialogTest, SaveDialogOffersTheChoicesByTheirOwnNamesFirstSelected) {
  platform::FileDialogRequest request;
  request.owner = &owner;
  request.save = true;
  request.defaultExtension = "bmp";
  request.initialName = "DaubrixImage";
  request.filter = "Bitmap (*.bmp)|*.bmp|All  Files (*.*)|*.*||";
  request.overwritePrompt = true;
  request.hideReadOnly = true;

  auto driver = WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    dialog->setDirectory(QString::fromStdString(dir.Path()));  // the user goes there
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    // The choices appear under the names from the filter, double blank included, without the
    // patterns that QtNameFilters adds.
    EXPECT_EQ(ComboTexts(dialog), (QStringList{"Bitmap (*.bmp)", "All  Files (*.*)"}));
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    EXPECT_TRUE(types && types->currentIndex() == 0);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_EQ(name->text(), "DaubrixImage");
    // Waits for the two bitmaps first, so the later wait for seven names shows that the new choice
    // really widened the list.
    EXPECT_EQ(Listed(dialog, dir.Path(), 2), (std::set<std::string>{"Y.BMP", "x.bmp"}));
    // "*.*" lists every file, those without a dot too.
    QTest::keyClick(types, Qt::Key_Down);  // the user picks the second choice
    EXPECT_EQ(types->currentIndex(), 1);
    EXPECT_EQ(
        Listed(dialog, dir.Path(), 7),
        (std::set<std::string>{"B.PDB", "Y.BMP", "a.pdb", "c.txt", "d.Pdb", "noext", "x.bmp"}));
    // A change of type must leave the name in the field alone.
    EXPECT_EQ(name->text(), "DaubrixImage");
    static_cast<QDialog*>(dialog)->accept();  // the Open or Save button
  });
  // "All Files" is the choice in force at this point and has no extension to offer, so the bare
  // name gets the default, bmp.
  EXPECT_EQ(prompts.ShowFileDialog(request), dir.File("DaubrixImage.bmp"));
}

TEST_F(QtFileDialogTest, ABareNameGetsTheChosenTypesExtensionAndTheTypeIsReported) {
  struct Case {
    int picks;  // times the user moves down the list of types
    const char* typed;
    const char* written;
  } cases[] = {
      {0, "DaubrixImage", "DaubrixImage.bmp"},
      {1, "DaubrixImage", "DaubrixImage.png"},
      {2, "DaubrixImage", "DaubrixImage.bmp"},
      {0, "sunset.png", "sunset.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.picks) + " " + c.typed);
    platform::FileDialogRequest request;
    request.owner = &owner;
    request.save = true;
    request.defaultExtension = "bmp";
    request.initialName = "DaubrixImage";
    request.filter = "Bitmap (*.bmp)|*.bmp|PNG image (*.png)|*.png|All Files (*.*)|*.*||";
    request.initialFolder = dir.Path();
    // No position in the list is -1, so a reported 0 proves that the dialog wrote the value.
    int chosen = -1;
    request.chosenType = &chosen;
    auto driver = WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      EXPECT_EQ(dialog->directory().absolutePath().toStdString(), dir.Path())
          << "starts in the folder given";
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      for (int k = 0; k < c.picks; ++k) QTest::keyClick(types, Qt::Key_Down);
      EXPECT_EQ(types->currentIndex(), c.picks);
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(c.typed);
      static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(prompts.ShowFileDialog(request), dir.File(c.written));
    EXPECT_EQ(chosen, c.picks);
  }
}

TEST_F(QtFileDialogTest, AsksBeforeOverwritingOnlyWhenTold) {
  for (const bool overwritePrompt : {true, false}) {
    SCOPED_TRACE(overwritePrompt);
    platform::FileDialogRequest request;
    request.owner = &owner;
    request.save = true;
    request.initialName = "c.txt";
    request.filter = "All Files (*.*)|*.*||";
    request.overwritePrompt = overwritePrompt;
    request.hideReadOnly = true;

    bool asked = false;
    // Declared outside the lambda because destroying the timer ends the wait; it has to live on
    // after the lambda has returned.
    std::unique_ptr<QTimer> question;
    auto driver = WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      dialog->setDirectory(QString::fromStdString(dir.Path()));  // the user goes there
      // Qt's option is the negative one: it is set when no question is wanted.
      EXPECT_EQ(dialog->testOption(QFileDialog::DontConfirmOverwrite), !overwritePrompt);
      // The wait starts before accept, since the question would come up inside that call and block
      // it. When none is asked, the timer finds no message box and goes away at the end of the
      // round.
      question = WhenShown<QMessageBox>([&](QMessageBox* box) {
        asked = true;
        box->button(QMessageBox::Yes)->click();
      });
      static_cast<QDialog*>(dialog)->accept();  // the Open or Save button
    });
    // c.txt exists already, and the path comes back in both rounds, after a Yes or without a
    // question.
    EXPECT_EQ(prompts.ShowFileDialog(request), dir.File("c.txt"));
    EXPECT_EQ(asked, overwritePrompt);
  }
}

TEST_F(QtFileDialogTest, OptionsChooseTheDialogsMode) {
  struct Case {
    bool save, mustExist;
    QFileDialog::AcceptMode accept;
    QFileDialog::FileMode mode;
  };
  // fileMustExist narrows an open dialog to existing files; without it, a new name may be typed
  // there as well.
  const Case cases[] = {
      {false, true, QFileDialog::AcceptOpen, QFileDialog::ExistingFile},
      {false, false, QFileDialog::AcceptOpen, QFileDialog::AnyFile},
      {true, false, QFileDialog::AcceptSave, QFileDialog::AnyFile},
  };
  for (const Case& c : cases) {
    platform::FileDialogRequest request;
    request.save = c.save;
    request.fileMustExist = c.mustExist;
    auto driver = WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      EXPECT_EQ(dialog->acceptMode(), c.accept);
      EXPECT_EQ(dialog->fileMode(), c.mode);
      // No owner is set in this request, so the dialog must have no parent.
      EXPECT_EQ(dialog->parentWidget(), nullptr);
      dialog->reject();
    });
    // A rejected dialog gives no value at all, which callers can tell apart from any path.
    EXPECT_EQ(prompts.ShowFileDialog(request), std::nullopt);  // cancelled
  }
}

}  // namespace
