// The repaint sequence's bookkeeping on its own, without a window: each row is a series of
// user commands and repaints with the messages they meet, and the messages the user sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_error.h"
#include "ui/reader/repaint_sequence.h"

namespace {

using platform::MessageRequest;
using ui::reader::KeepingPrompts;
using ui::reader::RepaintSequence;

// Caption and icon are fixed, so two messages made here differ in their text alone.
MessageRequest Message(const std::string& text) {
  MessageRequest message;
  message.text = text;
  message.caption = "DXR_Reader";
  message.icon = platform::Icon::Warning;
  return message;
}

// The user: sees every message that reaches it.
class User final : public platform::IPrompts {
 public:
  platform::Answer ShowMessage(const MessageRequest& request) override {
    // Records the text without filtering, so whatever is held back was held back before it got
    // here.
    seen.push_back(request.text);
    return platform::Answer::Ok;
  }
  std::optional<std::string> ShowFileDialog(const platform::FileDialogRequest&) override {
    // An empty result stands for a dialog without a chosen file; the steps below ask for none.
    return std::nullopt;
  }
  std::vector<std::string> seen;
};

// One step of a case. Which lists count depends on the kind: Command uses `said`, Repaint uses
// `raised`, and the two Open kinds use both.
struct Step {
  enum Kind {
    Command,        // a user command says `said`
    Open,           // a user command says `said`, then runs a sequence raising `raised`
    OpenInCommand,  // a command says `said`, then runs an Open whose sequence raises `raised`
    Repaint,        // a repaint request of the system: a sequence raising `raised`
  } kind;
  std::vector<std::string> said;
  std::vector<std::string> raised;
};

void Say(const std::vector<std::string>& texts) {
  // Goes through platform::Prompts() and not to the User directly, which lets the sequence put its
  // own filter in between while it runs.
  for (const std::string& text : texts) platform::Prompts().ShowMessage(Message(text));
}

void RunStep(RepaintSequence& sequence, const Step& step) {
  auto draw = [&] { Say(step.raised); };
  switch (step.kind) {
    // The flag is true for a repaint the system asks for and false for one a command runs itself.
    // The first holds back what was said last time, the second what its own command has already
    // said.
    case Step::Repaint: sequence.Run(true, draw); break;
    case Step::Command: sequence.RunCommand([&] { Say(step.said); }); break;
    case Step::Open:
      sequence.RunCommand([&] {
        Say(step.said);
        sequence.Run(false, draw);
      });
      break;
    case Step::OpenInCommand:
      sequence.RunCommand([&] {
        Say(step.said);
        // The inner command must not start a new record: the A said by the outer one still has to
        // silence the A raised in the drawing.
        sequence.RunCommand([&] { sequence.Run(false, draw); });
      });
      break;
  }
}

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> seen;
};

// Each case compares the full list in order. In "only the last repaint counts", A is shown, then B
// replaces it as the remembered set, so the third repaint shows A again: A, B, A. In the first
// opening case the command says A, the drawing raises A and B, and just B is added.
TEST(RepaintSequence, SaysNothingTheLastCommandOrRepaintSaid) {
  const Case cases[] = {
      {"a repaint after a command repeats what the command said",
       {{Step::Command, {"A"}, {}}, {Step::Repaint, {}, {"A", "B"}}},
       {"A", "B"}},
      {"a repaint repeats nothing the repaint before said",
       {{Step::Repaint, {}, {"A"}}, {Step::Repaint, {}, {"A"}}, {Step::Repaint, {}, {"A"}}},
       {"A"}},
      {"a repaint says what is new beside what was said",
       {{Step::Repaint, {}, {"A"}}, {Step::Repaint, {}, {"A", "B"}}},
       {"A", "B"}},
      {"only the last repaint counts",
       {{Step::Repaint, {}, {"A"}}, {Step::Repaint, {}, {"B"}}, {Step::Repaint, {}, {"A"}}},
       {"A", "B", "A"}},
      {"a repaint that meets nothing forgets what was said",
       {{Step::Repaint, {}, {"A"}}, {Step::Repaint, {}, {}}, {Step::Repaint, {}, {"A"}}},
       {"A", "A"}},
      {"a command that says nothing lets the next repaint speak again",
       {{Step::Repaint, {}, {"A"}}, {Step::Command, {}, {}}, {Step::Repaint, {}, {"A"}}},
       {"A", "A"}},
      {"a message raised twice in one repaint is said once",
       {{Step::Repaint, {}, {"A", "B", "A"}}},
       {"A", "B"}},
      {"opening says what its sequence meets beyond what it said",
       {{Step::Open, {"A"}, {"A", "B"}}},
       {"A", "B"}},
      {"opening the same file again says it all again",
       {{Step::Open, {"A"}, {"A", "B"}}, {Step::Open, {"A"}, {"A", "B"}}},
       {"A", "B", "A", "B"}},
      {"opening speaks even after a repaint said the same",
       {{Step::Repaint, {}, {"B"}}, {Step::Open, {}, {"B"}}},
       {"B", "B"}},
      {"a repaint after opening repeats nothing of the opening",
       {{Step::Open, {"A"}, {"B"}}, {Step::Repaint, {}, {"A", "B"}}},
       {"A", "B"}},
      {"a command run inside another counts as the outer one",
       {{Step::OpenInCommand, {"A"}, {"A", "B"}}, {Step::Repaint, {}, {"A", "B", "C"}}},
       {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sequence for each case, since what it remembers would silence messages of the next
    // one.
    RepaintSequence sequence;
    User user;
    // Declared after the user, so it is destroyed first and the prompts no longer point at the
    // user when that goes.
    const platform::ScopedPrompts scope(&user);
    for (const Step& step : c.steps) RunStep(sequence, step);
    EXPECT_EQ(user.seen, c.seen);
  }
}

// What a request, its arrival and a closing box each answer, in order.
struct Event {
  enum Kind { Request, Arrives, ArrivesUnderBox, BoxClosed, TakeErase } kind;
  // The value the call must return at this point of the timeline.
  bool answer;
};

struct Timeline {
  const char* name;
  std::vector<Event> events;
};

bool Answer(RepaintSequence& sequence, Event::Kind kind) {
  switch (kind) {
    case Event::Request: return sequence.Request();
    // The argument says whether a message box is open as the request arrives; if one is, the
    // repaint has to wait.
    case Event::Arrives: return sequence.Arrives(false);
    case Event::ArrivesUnderBox: return sequence.Arrives(true);
    case Event::BoxClosed: return sequence.PromptsClosed();
    case Event::TakeErase: return sequence.TakeErase();
  }
  // Reached just for a value outside the enum, as each kind returns above.
  return false;
}

// Traces when a new request must be posted. In the second timeline the first request is put off by
// the box, so the next one answers true again; it is put off too, and closing the box answers true
// once for both and false after that.
TEST(RepaintSequence, RequestsMergeAndWaitForOpenBoxes) {
  const Timeline timelines[] = {
      {"requests merge while one is posted",
       {{Event::Request, true},
        {Event::Request, false},
        {Event::Arrives, true},
        {Event::Request, true}}},
      {"a request under an open box waits until it closes",
       {{Event::Request, true},
        {Event::ArrivesUnderBox, false},
        {Event::Request, true},
        {Event::ArrivesUnderBox, false},
        {Event::BoxClosed, true},
        {Event::BoxClosed, false}}},
      {"a box closing with no request waiting asks for nothing",
       {{Event::BoxClosed, false},
        {Event::Request, true},
        {Event::Arrives, true},
        {Event::BoxClosed, false}}},
      {"a request erases the background once",
       {{Event::TakeErase, false},
        {Event::Request, true},
        {Event::Request, false},
        {Event::TakeErase, true},
        {Event::TakeErase, false}}},
  };
  for (const Timeline& t : timelines) {
    SCOPED_TRACE(t.name);
    RepaintSequence sequence;
    for (std::size_t i = 0; i < t.events.size(); ++i) {
      // Each call changes the state the next one meets, so the events must run in order on one
      // sequence.
      EXPECT_EQ(Answer(sequence, t.events[i].kind), t.events[i].answer) << "event " << i;
    }
  }
}

// A drawing can lead to another request before it has finished. The nested runs draw nothing, and
// the outer one returns true to tell its caller to ask again.
TEST(RepaintSequence, ASequenceAskedForWhileOneDrawsIsAskedForAgainAfterIt) {
  RepaintSequence sequence;
  User user;
  const platform::ScopedPrompts scope(&user);
  int drawn = 0;
  // Starts as true so that the false expected below can come from the nested call alone.
  bool inner = true;
  const bool again = sequence.Run(true, [&] {
    ++drawn;
    inner = sequence.Run(true, [&] { ++drawn; });
    // A command's own run is refused during a drawing as well; the count of 1 below shows it.
    sequence.Run(false, [&] { ++drawn; });
  });
  EXPECT_EQ(drawn, 1);
  EXPECT_FALSE(inner);
  EXPECT_TRUE(again);
  // The outer run's answer used up the note of the nested requests, so this run draws and asks for
  // nothing more.
  EXPECT_FALSE(sequence.Run(true, [&] { ++drawn; }));
  EXPECT_EQ(drawn, 2);
}

TEST(RepaintSequence, AFileExceptionOfACommandIsReportedAndTheCommandCountsIt) {
  RepaintSequence sequence;
  User user;
  const platform::ScopedPrompts scope(&user);
  const platform::CFileException error(platform::FileErrorCause::AccessDenied, "/tmp/x.bmp");
  // The exception must not leave RunCommand: it becomes a message to the user and joins what the
  // command has said.
  sequence.RunCommand([&] { throw error; });
  ASSERT_EQ(user.seen.size(), 1u);
  EXPECT_EQ(user.seen[0], error.GetErrorMessage());
  // The repaint that follows says nothing of it again.
  sequence.Run(true, [&] { platform::ReportFileException(error); });
  EXPECT_EQ(user.seen.size(), 1u);
}

TEST(KeepingPrompts, KeepsEachMessageOnceAndShowsOnlyWhenAsked) {
  User user;
  std::vector<MessageRequest> kept;
  // Both objects below add to the same list, and the last argument decides whether the user sees
  // the message too.
  KeepingPrompts showing(user, kept, true);
  EXPECT_EQ(showing.ShowMessage(Message("A")), platform::Answer::Ok);
  showing.ShowMessage(Message("A"));
  MessageRequest otherCaption = Message("A");
  otherCaption.caption = "Error";
  showing.ShowMessage(otherCaption);
  // Keeping drops the repeat but showing does not: the user gets all three, while the list holds
  // two.
  EXPECT_EQ(user.seen, (std::vector<std::string>{"A", "A", "A"}));
  // The third message has the same text under another caption and therefore counts as a different
  // one.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].caption, "Error");

  KeepingPrompts quiet(user, kept, false);
  MessageRequest question = Message("B");
  question.buttons = platform::Buttons::OkCancel;
  // Without showing anything, a question is answered with Ok, even where Cancel was on offer.
  EXPECT_EQ(quiet.ShowMessage(question), platform::Answer::Ok);
  EXPECT_EQ(user.seen.size(), 3u);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[2].text, "B");
}

}  // namespace
