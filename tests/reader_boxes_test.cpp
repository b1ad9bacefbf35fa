// "Save All Images" as a person meets it: the real file dialog, message boxes and progress
// box, answered with clicks and keys that come in through the window system, while the
// reader window runs modally as the program runs it.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qpa/qwindowsysteminterface.h>
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/prompts.h"
#include "platform/qt_prompts.h"
#include "tests/support/reader_helpers.h"
#include "tests/support/tmpfs.h"
#include "ui/about/about_dlg.h"

namespace {

using fixture::Listing;

// Save All's confirmation for the six pictures, saved as DaubrixImage1.bmp and on.
std::string SaveAllOfSix() { return readertest::SaveAllConfirmation("DaubrixImage", 6); }
using readertest::BitmapImage;

// Long enough for the progress box's delayed show to come due while a box is open.
constexpr int kReadingMs = 1200;
// What one step may take before the test calls the program stuck.
constexpr int kStepLimitMs = 60000;

enum class Answer { Click, Return, Space };

const char* Name(Answer how) {
  switch (how) {
    case Answer::Click: return "a click on OK";
    case Answer::Return: return "Return";
    case Answer::Space: return "Space";
  }
  return "?";
}

// Input as the window system delivers it: queued, then taken by whatever loop runs.
void MouseClick(QWidget* target) {
  QWidget* top = target->window();
  QWindow* window = top->windowHandle();
  const QPointF local = QPointF(target->mapTo(top, target->rect().center()));
  const QPointF global = QPointF(target->mapToGlobal(target->rect().center()));
  QWindowSystemInterface::handleMouseEvent(window, local, global, Qt::NoButton, Qt::NoButton,
                                           QEvent::MouseMove);
  QWindowSystemInterface::handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                           QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                                           QEvent::MouseButtonRelease);
}

// A key goes to the window that has the keyboard focus, whichever that is.
void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
  QWindow* window = QGuiApplication::focusWindow();
  if (!window) return;
  QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, key, mods, text);
  QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, key, mods, text);
}

void Type(const std::string& text) {
  for (char c : text) Key(0, Qt::NoModifier, QString(QLatin1Char(c)));
}

bool IsBox(QWidget* widget) {
  return qobject_cast<QMessageBox*>(widget) || qobject_cast<QFileDialog*>(widget);
}

std::vector<QWidget*> OpenBoxes() {
  std::vector<QWidget*> boxes;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && IsBox(top)) boxes.push_back(top);
  }
  return boxes;
}

std::string Describe(QWidget* widget) {
  if (!widget) return "nothing";
  std::string kind = widget->metaObject()->className();
  if (auto* box = qobject_cast<QMessageBox*>(widget))
    kind += " \"" + box->text().toStdString() + "\"";
  if (auto* progress = qobject_cast<QProgressDialog*>(widget)) {
    kind += " \"" + progress->labelText().toStdString() + "\"";
  }
  return kind;
}

// What is on screen, for a failure's text.
std::string Screen() {
  std::ostringstream out;
  out << "active modal: " << Describe(QApplication::activeModalWidget())
      << "; active window: " << Describe(QApplication::activeWindow()) << "; shown:";
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible()) out << " [" << Describe(top) << "]";
  }
  return out.str();
}

// Watches every window that is shown: a progress box must not come up while a message box
// or file dialog is open. (Whether it took the focus is seen when a box is answered: the
// window system may report an activation a moment late.)
class ProgressWatch : public QObject {
 public:
  ProgressWatch() { qApp->installEventFilter(this); }
  ~ProgressWatch() override { qApp->removeEventFilter(this); }
  std::vector<std::string> faults;
  int progressShown = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* progress = qobject_cast<QProgressDialog*>(watched);
    if (progress && event->type() == QEvent::Show) {
      ++progressShown;
      const std::vector<QWidget*> boxes = OpenBoxes();
      if (!boxes.empty()) faults.push_back("shown over " + Describe(boxes.front()));
    }
    return QObject::eventFilter(watched, event);
  }
};

// A person at the screen: waits for each window the program should show, reads it for a
// while and answers it. Every step has a time limit; a program that stops taking input
// fails the step and is then closed by force, so the test ends either way.
class Person : public QObject {
 public:
  using Step = std::function<bool()>;  // true when done

  explicit Person(CReaderDlg& dlg) : m_dlg(dlg) {
    connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
    m_timer.start(10);
  }

  void Then(std::string what, Step step) { m_steps.push_back({std::move(what), std::move(step)}); }

  // Clicks a button of the reader window.
  void Press(int id) {
    Then("click on control " + std::to_string(id), [this, id]() {
      if (QApplication::activeModalWidget() != &m_dlg || !m_dlg.windowHandle()) return false;
      if (!m_dlg.windowHandle()->isExposed()) return false;
      MouseClick(m_dlg.GetDlgItem(id));
      return true;
    });
  }

  // Chooses `path` in the save dialog: selects the name field's text, types over it and
  // presses Return.
  void ChooseInFileDialog(const std::string& path) {
    auto typed = std::make_shared<bool>(false);
    Then("the save dialog, answered with " + path, [this, path, typed]() {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!*typed) {
        if (!dialog || !qobject_cast<QLineEdit*>(QApplication::focusWidget())) return false;
        m_dialog = dialog;
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(path);
        *typed = true;
        return false;
      }
      auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      if (!edit || edit->text().toStdString() != path) return false;
      Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      return true;
    });
    Then("the save dialog closes", [this]() { return !m_dialog || !m_dialog->isVisible(); });
  }

  // Waits for the message box with `text`, reads it, answers it `how`, and sees it close.
  void Answers(const std::string& text, Answer how) {
    AnswersWindow("the box \"" + text + "\"", how, [text](QWidget* top) -> QAbstractButton* {
      auto* box = qobject_cast<QMessageBox*>(top);
      return box && box->text().toStdString() == text ? box->button(QMessageBox::Ok) : nullptr;
    });
  }
  void AnswersBoxTitled(const std::string& caption, Answer how) {
    AnswersWindow(
        "the box titled \"" + caption + "\"", how, [caption](QWidget* top) -> QAbstractButton* {
          auto* box = qobject_cast<QMessageBox*>(top);
          return box && box->windowTitle().toStdString() == caption ? box->button(QMessageBox::Ok)
                                                                    : nullptr;
        });
  }
  void AnswersAboutBox(Answer how) {
    AnswersWindow("the about box", how, [](QWidget* top) -> QAbstractButton* {
      auto* about = qobject_cast<CAboutDlg*>(top);
      return about ? qobject_cast<QAbstractButton*>(about->GetDlgItem(IDOK)) : nullptr;
    });
  }

  // `okOf` gives the OK button of the window it is given, or nothing when it is not the
  // one awaited. The window is answered once it is on screen, whether or not it has the
  // input: a person answers what they see.
  void AnswersWindow(const std::string& what, Answer how,
                     std::function<QAbstractButton*(QWidget*)> okOf) {
    Then(what + ", answered with " + std::string(Name(how)), [this, what, how, okOf] {
      QWidget* window = nullptr;
      QAbstractButton* ok = nullptr;
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        if (QAbstractButton* button = okOf(top)) {
          window = top;
          ok = button;
        }
      }
      if (!window) {
        m_reading.invalidate();
        return false;
      }
      if (!m_reading.isValid()) m_reading.start();
      if (m_reading.elapsed() < kReadingMs) return false;
      m_reading.invalidate();
      m_box = window;
      answered.push_back(what);
      if (qobject_cast<QProgressDialog*>(QApplication::activeWindow())) {
        faults.push_back("the progress box had the focus when " + what + " was answered");
      }
      switch (how) {
        case Answer::Click: MouseClick(ok); break;
        case Answer::Return: Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); break;
        case Answer::Space: Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")); break;
      }
      return true;
    });
    Then(what + " closes", [this]() { return !m_box || !m_box->isVisible(); });
  }

  // Waits until the window is back at rest: no box and no progress, the reader the
  // active modal window.
  void SeesTheWindowAtRest() {
    Then("the reader window at rest", [this]() {
      return QApplication::activeModalWidget() == &m_dlg && OpenBoxes().empty() &&
             !m_dlg.findChild<QProgressDialog*>();
    });
  }

  void Wait(int ms) {
    auto since = std::make_shared<QElapsedTimer>();
    Then("a wait of " + std::to_string(ms) + " ms", [since, ms] {
      if (!since->isValid()) since->start();
      return since->elapsed() >= ms;
    });
  }

  void Check(std::string what, std::function<void()> check) {
    Then(std::move(what), [check]() {
      check();
      return true;
    });
  }

  std::vector<std::string> answered;
  std::vector<std::string> faults;
  std::vector<std::string> stuck;  // the steps that ran out of time, with the screen then

 private:
  void Tick() {
    if (m_rescuing) {
      Rescue();
      return;
    }
    if (m_steps.empty()) return;
    if (!m_since.isValid()) m_since.start();
    auto& step = m_steps.front();
    if (step.second()) {
      m_steps.pop_front();
      m_since.invalidate();
      return;
    }
    if (m_since.elapsed() > kStepLimitMs) {
      stuck.push_back(step.first + " did not happen; " + Screen());
      m_rescuing = true;
    }
  }

  // Closes whatever is open without input, until the reader window's own loop has ended.
  void Rescue() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog != &m_dlg) dialog->done(0);
    }
    if (OpenBoxes().empty()) m_dlg.done(0);
  }

  CReaderDlg& m_dlg;
  QTimer m_timer;
  std::deque<std::pair<std::string, Step>> m_steps;
  QElapsedTimer m_since;
  QElapsedTimer m_reading;
  QPointer<QWidget> m_box;
  QPointer<QFileDialog> m_dialog;
  bool m_rescuing = false;
};

// The program's prompts and main window, as main() sets them up.
struct RealProgram {
  platform::QtPrompts prompts;
  platform::ScopedPrompts scope{&prompts};
  CReaderDlg dlg;
  RealProgram() {
    g_markedIndex = -1;
    platform::SetMainWindow(&dlg);
  }
  ~RealProgram() { platform::SetMainWindow(nullptr); }
};

// Six pictures; the record entries of pictures 1 and 4 point at 2^31, far past the end.
fixture::Bytes SixWithTwoUnreadable() {
  fixture::DatabaseBuilder builder;
  for (std::uint32_t i = 0; i < 6; ++i) builder.AddPicture(fixture::PatternPicture(i));
  builder.Entry(0, 0x80000000u).Entry(6, 0x80000000u);
  return builder.Build();
}

// A folder nobody may write to, root included: a read-only file system mounted over it
// (for root), or a folder without write permission (for anyone else).
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& folder) : m_folder(folder) {
    if (::geteuid() == 0) {
      m_mount.emplace(folder, "size=64k", MS_RDONLY);
      m_ready = m_mount->Mounted();
    } else {
      m_ready = ::chmod(folder.c_str(), 0555) == 0;
    }
  }
  ~ReadOnlyFolder() {
    m_mount.reset();
    ::chmod(m_folder.c_str(), 0700);
  }
  bool Ready() const { return m_ready; }

 private:
  std::string m_folder;
  std::optional<fixture::Tmpfs> m_mount;
  bool m_ready = false;
};

// Runs the reader window modally, as the program does, until the person closes it.
void RunWindow(RealProgram& program, Person& person, ProgressWatch& watch) {
  program.dlg.exec();
  for (const std::string& fault : person.stuck) ADD_FAILURE() << fault;
  for (const std::string& fault : person.faults) ADD_FAILURE() << fault;
  for (const std::string& fault : watch.faults) ADD_FAILURE() << "the progress box was " << fault;
}

TEST(ReaderBoxes, SaveAllAnswersEveryBoxAndGoesOnWithTheNextPicture) {
  fixture::TempDir dir;
  fixture::TempDir out;
  const std::string db = dir.Write("db.PDB", SixWithTwoUnreadable());
  RealProgram program;
  program.dlg.OpenDatabaseFile(db);
  ASSERT_EQ(program.dlg.ImageCount(), 6);

  ProgressWatch watch;
  Person person(program.dlg);
  person.Press(IDC_SAVE_ALL);
  person.ChooseInFileDialog(out.File("DaubrixImage"));
  person.Answers(SaveAllOfSix(), Answer::Return);
  person.Answers("Can't Read Palm database.", Answer::Click);
  person.Answers("Can't Read Palm database.", Answer::Space);
  person.SeesTheWindowAtRest();
  person.Check("the files written", [&] {
    EXPECT_EQ(Listing(out.Path()),
              (std::set<std::string>{"DaubrixImage2.bmp", "DaubrixImage3.bmp", "DaubrixImage5.bmp",
                                     "DaubrixImage6.bmp"}));
    for (int i : {1, 2, 4, 5}) {
      SCOPED_TRACE(i);
      EXPECT_EQ(fixture::ReadFile(out.File("DaubrixImage" + std::to_string(i + 1) + ".bmp")),
                BitmapImage(db, i));
    }
  });
  // The window takes the next command, and its box closes as well.
  person.Press(IDC_WHERE_IMAGES);
  person.AnswersBoxTitled("Where can I find my Daubrix-PRO images?", Answer::Return);
  person.SeesTheWindowAtRest();
  person.Press(IDC_ABOUT);
  person.AnswersAboutBox(Answer::Space);
  person.SeesTheWindowAtRest();
  person.Press(IDC_ABOUT);
  person.AnswersAboutBox(Answer::Click);
  person.SeesTheWindowAtRest();
  person.Press(IDOK);
  RunWindow(program, person, watch);
  EXPECT_EQ(person.answered.size(), 6u);
  EXPECT_GT(watch.progressShown, 0) << "the progress box never came up";
  EXPECT_TRUE(OpenBoxes().empty()) << Screen();
}

TEST(ReaderBoxes, SaveAllIntoAFolderThatMayNotBeWrittenAnswersEveryBox) {
  fixture::TempDir dir;
  fixture::TempDir out;
  const std::string db = dir.Write("db.PDB", SixWithTwoUnreadable());
  ReadOnlyFolder readOnly(out.Path());
  if (!readOnly.Ready()) GTEST_SKIP() << "could not make a folder that may not be written";
  RealProgram program;
  program.dlg.OpenDatabaseFile(db);
  ASSERT_EQ(program.dlg.ImageCount(), 6);

  ProgressWatch watch;
  Person person(program.dlg);
  person.Press(IDC_SAVE_ALL);
  person.ChooseInFileDialog(out.File("DaubrixImage"));
  person.Answers(SaveAllOfSix(), Answer::Click);
  const Answer ways[] = {Answer::Click, Answer::Return, Answer::Space};
  int k = 0;
  for (int i = 0; i < 6; ++i) {
    if (i == 0 || i == 3) {
      person.Answers("Can't Read Palm database.", ways[k++ % 3]);
    } else {
      person.Answers(
          "Access to " + out.File("DaubrixImage" + std::to_string(i + 1) + ".bmp") + " was denied.",
          ways[k++ % 3]);
    }
  }
  person.SeesTheWindowAtRest();
  person.Check("nothing written", [&] { EXPECT_TRUE(Listing(out.Path()).empty()); });
  person.Press(IDC_WHERE_IMAGES);
  person.AnswersBoxTitled("Where can I find my Daubrix-PRO images?", Answer::Space);
  person.SeesTheWindowAtRest();
  person.Press(IDC_ABOUT);
  person.AnswersAboutBox(Answer::Return);
  person.SeesTheWindowAtRest();
  person.Press(IDOK);
  RunWindow(program, person, watch);
  EXPECT_EQ(person.answered.size(), 9u);
  EXPECT_GT(watch.progressShown, 0) << "the progress box never came up";
  EXPECT_TRUE(OpenBoxes().empty()) << Screen();
}

TEST(ReaderBoxes, AFileDroppedWhileABoxIsOpenIsOpenedAfterTheBoxCloses) {
  fixture::TempDir dir;
  const std::string first = dir.Write("first.PDB", readertest::SolidDatabase(3));
  const std::string dropped = dir.Write("dropped.PDB", readertest::SolidDatabase(6));
  RealProgram program;
  program.dlg.OpenDatabaseFile(first);
  ASSERT_EQ(program.dlg.ImageCount(), 3);

  ProgressWatch watch;
  Person person(program.dlg);
  person.Press(IDC_WHERE_IMAGES);
  person.Then("the box is up", [] { return !OpenBoxes().empty(); });
  person.Check("a drop reaches the window", [&] {
    // The drag began before the box opened, so the window takes the drop; Qt hands a
    // drop only to the target of a drag it runs itself: straight to the window.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject&>(program.dlg).event(&drop);
  });
  person.Wait(300);
  person.Check("nothing opened under the box", [&] { EXPECT_EQ(program.dlg.ImageCount(), 3); });
  person.AnswersBoxTitled("Where can I find my Daubrix-PRO images?", Answer::Return);
  person.Then("the dropped file opens", [&] { return program.dlg.ImageCount() == 6; });
  person.SeesTheWindowAtRest();
  person.Press(IDOK);
  RunWindow(program, person, watch);
  EXPECT_EQ(program.dlg.ImageCount(), 6);
}

TEST(ReaderBoxes, AFullDiskStopsSaveAllWithOneAnsweredBox) {
  fixture::TempDir dir;
  fixture::TempDir out;
  const std::string db = dir.Write("db.PDB", SixWithTwoUnreadable());
  // A disk that holds two exported pictures and fills up during the third.
  fixture::Tmpfs disk(out.Path(), "size=200k");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  RealProgram program;
  program.dlg.OpenDatabaseFile(db);
  ASSERT_EQ(program.dlg.ImageCount(), 6);

  ProgressWatch watch;
  Person person(program.dlg);
  person.Press(IDC_SAVE_ALL);
  person.ChooseInFileDialog(out.File("DaubrixImage"));
  person.Answers(SaveAllOfSix(), Answer::Space);
  person.Answers("Can't Read Palm database.", Answer::Return);
  person.Answers("Can't Read Palm database.", Answer::Click);
  // Pictures 2 and 3 fill the disk; the fifth does not fit, and the run ends there.
  person.Answers("Disk full while accessing " + out.File("DaubrixImage5.bmp") + ".", Answer::Space);
  person.SeesTheWindowAtRest();
  person.Check("the files written", [&] {
    EXPECT_EQ(Listing(out.Path()),
              (std::set<std::string>{"DaubrixImage2.bmp", "DaubrixImage3.bmp"}));
    EXPECT_EQ(fixture::ReadFile(out.File("DaubrixImage2.bmp")), BitmapImage(db, 1));
    EXPECT_EQ(fixture::ReadFile(out.File("DaubrixImage3.bmp")), BitmapImage(db, 2));
  });
  person.Press(IDC_WHERE_IMAGES);
  person.AnswersBoxTitled("Where can I find my Daubrix-PRO images?", Answer::Click);
  person.SeesTheWindowAtRest();
  person.Press(IDOK);
  RunWindow(program, person, watch);
  EXPECT_EQ(person.answered.size(), 5u);
  EXPECT_TRUE(OpenBoxes().empty()) << Screen();
}

// 32767 pictures, the largest database there is: seven pictures' data, over and over.
fixture::Bytes LargestDatabase() {
  fixture::DatabaseBuilder builder;
  builder.RecordCount(65534);
  const std::uint32_t first = 78 + 8 * 65534 + 2;
  for (std::uint32_t n = 0; n < 7; ++n) builder.Put(first + n * 81920, fixture::PatternPicture(n));
  for (std::uint32_t n = 0; n < 32767; ++n) builder.Entry(2 * n, first + (n % 7) * 81920);
  return builder.Build();
}

TEST(ReaderBoxes, SaveAllStopsAtCancelOrEscapeAndSaysHowManyWereWritten) {
  fixture::TempDir dir;
  const std::string db = dir.Write("db.PDB", LargestDatabase());
  const std::string confirmation =
      "This will save all images as: DaubrixImage1.bmp, DaubrixImage2.bmp, ..., "
      "DaubrixImage32767.bmp. \n"
      "If there are other files with the same name they will be overwrite!!! \n\n" +
      std::string(24, ' ') + "Proceed with Save All operation?";
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "a click on Cancel");
    fixture::TempDir out;
    RealProgram program;
    program.dlg.OpenDatabaseFile(db);
    ASSERT_EQ(program.dlg.ImageCount(), 32767);

    ProgressWatch watch;
    Person person(program.dlg);
    person.Press(IDC_SAVE_ALL);
    person.ChooseInFileDialog(out.File("DaubrixImage"));
    person.Answers(confirmation, Answer::Return);
    QPointer<QProgressDialog> progress;
    person.Then("the progress box up and going, stopped", [&] {
      progress = program.dlg.findChild<QProgressDialog*>();
      if (!progress || !progress->isVisible() || progress->value() < 1) return false;
      if (escape) {
        if (QGuiApplication::focusWindow() != progress->windowHandle()) return false;
        Key(Qt::Key_Escape);
      } else {
        MouseClick(progress->findChild<QPushButton*>());
      }
      return true;
    });
    std::string said;
    person.AnswersWindow("the box that says how many were saved", Answer::Return,
                         [&said](QWidget* top) -> QAbstractButton* {
                           auto* box = qobject_cast<QMessageBox*>(top);
                           if (!box || box->text().startsWith(QStringLiteral("Saved ")) == false)
                             return nullptr;
                           said = box->text().toStdString();
                           return box->button(QMessageBox::Ok);
                         });
    person.SeesTheWindowAtRest();
    person.Check("the files written, each whole, and nothing else", [&] {
      int written = 0;
      ASSERT_EQ(std::sscanf(said.c_str(), "Saved %d of 32767 images.", &written), 1) << said;
      EXPECT_EQ(said, "Saved " + std::to_string(written) + " of 32767 images.");
      EXPECT_GE(written, 1);
      EXPECT_LT(written, 32767);
      std::set<std::string> names;
      for (int i = 0; i < written; ++i)
        names.insert("DaubrixImage" + std::to_string(i + 1) + ".bmp");
      EXPECT_EQ(Listing(out.Path()), names) << "no file half-written or beyond the stop";
      for (int i : {0, written / 2, written - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fixture::ReadFile(out.File("DaubrixImage" + std::to_string(i + 1) + ".bmp")),
                  BitmapImage(db, i));
      }
    });
    person.Press(IDOK);
    RunWindow(program, person, watch);
    EXPECT_EQ(person.answered.size(), 2u);
    EXPECT_TRUE(OpenBoxes().empty()) << Screen();
  }
}

}  // namespace
