#include <QDialog>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include "common/Forms.h"
#include "common/Globals.h"
#include "common/Messages.h"
#include "common/Shell.h"
#include "common/Text.h"
#include "support/HelpWindow.h"
#include "support/ModalAnswer.h"

namespace {

// A small window of its own class, as the program's windows are found by their class.
class TTestForm : public QWidget {
public:
  QList<QPair<int, int>> Received;

protected:
  bool event(QEvent* Event) override {
    if (Event->type() == TFormMessage::EventType()) {
      const auto* Message = static_cast<TFormMessage*>(Event);
      Received.append({Message->Message, Message->WParam});
      return true;
    }
    return QWidget::event(Event);
  }
};

class TOtherForm : public QWidget {};

// Set in a child of this test, whose dialog nobody answers.
const char* const UnansweredVariable = "TASKLUME_TEST_UNANSWERED";

// A command whose every way of being connected fails, to see where the failure ends.
class TFailingCommand : public QObject {
public:
  int Taken = -1;
  void Take(int Value) {
    Taken = Value;
    throw std::runtime_error("Unable to take it");
  }
  void Fail() { throw std::runtime_error("Unable to do it"); }
};

// The text of the error box that Work brings up, after clicking its OK; empty if none came.
QString FailureBoxText(const std::function<void()>& Work) {
  QString Text;
  WhenModalShows([&Text](QWidget* Modal) {
    auto* Box = qobject_cast<QMessageBox*>(Modal);
    Text = Box->text();
    QTest::mouseClick(Box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  Work();
  return Text;
}

QMessageBox* OpenMessageBox() {
  return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

}  // namespace

class TestHelpers : public QObject {
  Q_OBJECT

private slots:
  void formatText_data() {
    QTest::addColumn<QString>("Format");
    QTest::addColumn<QVariantList>("Args");
    QTest::addColumn<QString>("Expected");
    QTest::newRow("in order") << "%s has %d items" << QVariantList{QStringLiteral("Work"), 3}
                              << "Work has 3 items";
    QTest::newRow("missing argument") << "a %s b" << QVariantList{} << "a  b";
    QTest::newRow("other percent signs") << "100% %x %" << QVariantList{1} << "100% %x %";
    QTest::newRow("argument with placeholder")
        << "%s and %s" << QVariantList{QStringLiteral("%s"), QStringLiteral("x")} << "%s and x";
  }

  void formatText() {
    QFETCH(QString, Format);
    QFETCH(QVariantList, Args);
    QTEST(FormatText(Format, Args), "Expected");
  }

  void askConfirmationPreselectsNo() {
    QString Text;
    WhenModalShows([&Text](QWidget* Modal) {
      auto* Box = qobject_cast<QMessageBox*>(Modal);
      Text = Box->text();
      QCOMPARE(Box->windowTitle(), QStringLiteral("Confirmation"));
      QCOMPARE(Box->icon(), QMessageBox::Warning);
      QCOMPARE(Box->buttons().size(), 2);
      QTest::keyClick(Box, Qt::Key_Return);
    });
    QCOMPARE(AskConfirmation(QStringLiteral("Delete %d items?\rSure?"), {3}), false);
    QCOMPARE(Text, QStringLiteral("Delete 3 items?\nSure?"));
  }

  void askConfirmationYes() {
    ClickMessageBoxButton(QMessageBox::Yes);
    QCOMPARE(AskConfirmation(QStringLiteral("Go?")), true);
    ClickMessageBoxButton(QMessageBox::No);
    QCOMPARE(AskConfirmation(QStringLiteral("Go?")), false);
  }

  void showErrorAndFailureBoxes() {
    QString Title;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    const auto Capture = [&](QWidget* Modal) {
      auto* Box = qobject_cast<QMessageBox*>(Modal);
      Title = Box->windowTitle();
      Icon = Box->icon();
      QTest::mouseClick(Box->button(QMessageBox::Ok), Qt::LeftButton);
    };
    WhenModalShows(Capture);
    ShowError(QStringLiteral("Please enter a non-empty name."));
    QCOMPARE(Title, QStringLiteral("Error"));
    QCOMPARE(Icon, QMessageBox::Critical);
    WhenModalShows(Capture);
    ShowFailure(std::runtime_error("Unable to write to /x"));
    QCOMPARE(Title, ApplicationTitle);
    QCOMPARE(Icon, QMessageBox::Critical);
    QVERIFY(!OpenMessageBox());
  }

  // A modal dialog blocks every window but its own: a box that waits for nobody, shown while
  // one is up, still takes a real click, and outlives the dialog when it is not answered first.
  void boxWithoutWaitingIsAnsweredOverAModalDialog_data() {
    QTest::addColumn<bool>("AnsweredFirst");
    QTest::newRow("answered while the dialog is up") << true;
    QTest::newRow("dialog closed first") << false;
  }

  void boxWithoutWaitingIsAnsweredOverAModalDialog() {
    QFETCH(bool, AnsweredFirst);
    auto Dialog = std::make_unique<QDialog>();
    Dialog->setWindowModality(Qt::ApplicationModal);
    Dialog->resize(200, 100);
    Dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(Dialog.get()));
    const QPointer<QMessageBox> Box =
        ShowMessageWithoutWaiting(QMessageBox::Critical, QStringLiteral("Unable to write"));
    QVERIFY(QTest::qWaitForWindowExposed(Box));
    if (!AnsweredFirst) {
      Dialog->accept();
      Dialog.reset();
      QVERIFY(Box);
      QTRY_VERIFY(Box->isVisible());
    }
    QAbstractButton* Ok = Box->button(QMessageBox::Ok);
    // Through the window system, which holds back what a blocked window is sent.
    QTest::mouseClick(Box->windowHandle(), Qt::LeftButton, {}, Ok->mapTo(Box, Ok->rect().center()));
    QTRY_VERIFY(!Box);
  }

  void connectGuardedEndsFailuresInTheErrorBox() {
    QSpinBox Source;
    TFailingCommand Command;
    ConnectGuarded(&Source, &QSpinBox::valueChanged, &Command, &TFailingCommand::Take);
    QCOMPARE(FailureBoxText([&] { Source.setValue(7); }), QStringLiteral("Unable to take it"));
    QCOMPARE(Command.Taken, 7);
    QSpinBox Other;
    ConnectGuarded(&Other, &QSpinBox::valueChanged, &Command, &TFailingCommand::Fail);
    QCOMPARE(FailureBoxText([&] { Other.setValue(3); }), QStringLiteral("Unable to do it"));
    QSpinBox Third;
    ConnectGuarded(&Third, &QSpinBox::valueChanged, &Command,
                   [&Command](int Value) { Command.Take(Value + 1); });
    QCOMPARE(FailureBoxText([&] { Third.setValue(4); }), QStringLiteral("Unable to take it"));
    QCOMPARE(Command.Taken, 5);
  }

  void activateOpenForm() {
    QVERIFY(!ActivateOpenForm<TTestForm>(true, WM_LISTCHANGED, 1));
    TOtherForm Other;
    Other.show();
    QVERIFY(!ActivateOpenForm<TTestForm>(true));
    TTestForm Form;
    QVERIFY(!ActivateOpenForm<TTestForm>(false, WM_LISTCHANGED, 1));  // not shown yet
    QVERIFY(Form.Received.isEmpty());
    Form.show();
    QVERIFY(ActivateOpenForm<TTestForm>(false, WM_LISTCHANGED, 1));
    QCOMPARE(Form.Received, (QList<QPair<int, int>>{{WM_LISTCHANGED, 1}}));  // already handled
    QVERIFY(ActivateOpenForm<TTestForm>(true));
    QCOMPARE(Form.Received.size(), 1);
    Form.close();
    QVERIFY(!ActivateOpenForm<TTestForm>(true, WM_CATEGCHANGED));
  }

  void clickIfEnabled() {
    QPushButton Button;
    int Clicks = 0;
    connect(&Button, &QPushButton::clicked, this, [&Clicks] { ++Clicks; });
    ClickIfEnabled(&Button);
    Button.setEnabled(false);
    ClickIfEnabled(&Button);
    QCOMPARE(Clicks, 1);
  }

  void showHelpTopicOpensThePageAtItsAnchor() {
    QTemporaryDir Dir;
    AppDir = Dir.path() + QLatin1Char('/');
    ShowHelpTopic(QStringLiteral("::/settings.htm#categ"));  // no manual: nothing happens
    QVERIFY(!VisibleHelpViewer());
    QVERIFY(QDir(AppDir).mkdir(QStringLiteral("help")));
    QFile Page(AppDir + QStringLiteral("help/settings.htm"));
    QVERIFY(Page.open(QIODevice::WriteOnly));
    Page.write(
        "<html><body><h1>Settings</h1><p style='margin-top:2000px'><a "
        "name='categ'>Categories</a></p></body></html>");
    Page.close();
    ShowHelpTopic(QStringLiteral("::/settings.htm#categ"));
    QTextBrowser* Viewer = VisibleHelpViewer();
    QVERIFY(Viewer);
    QCOMPARE(Viewer->source().fileName(), QStringLiteral("settings.htm"));
    QCOMPARE(Viewer->source().fragment(), QStringLiteral("categ"));
    ShowHelpTopic(QStringLiteral("::/settings.htm#misc"));
    QCOMPARE(VisibleHelpViewer(), Viewer);  // one help window
    Viewer->window()->close();
  }

  void myDocumentsFolderExists() { QVERIFY(QFileInfo(MyDocumentsFolder()).isDir()); }

  // An answer whose dialog never shows fails the test that set it up, in bounded time.
  void modalAnswerGivesUp() {
    bool Answered = false;
    QEXPECT_FAIL("", "no dialog shows, so the answer fails this test", Continue);
    WhenModalShows([&Answered](QWidget*) { Answered = true; }, 50);
    QVERIFY(RunLoopUntil([] { return qApp->findChildren<QTimer*>().isEmpty(); }));
    // Passes only where the failure expected above was recorded.
    QVERIFY(!Answered);
  }

  void modalAnswerStaysWithItsTest_data() {
    QTest::addColumn<bool>("Later");
    QTest::newRow("an answer set up, no dialog") << false;
    QTest::newRow("a later test's dialog") << true;
  }

  // The answer of a row that ended without its dialog does not answer the next row's dialog.
  void modalAnswerStaysWithItsTest() {
    QFETCH(bool, Later);
    if (!Later) {
      WhenModalShows([this](QWidget* Modal) {
        m_LeftOverAnswered = true;
        QTest::mouseClick(qobject_cast<QMessageBox*>(Modal)->button(QMessageBox::Yes),
                          Qt::LeftButton);
      });
      return;
    }
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("ended before the dialog")));
    ClickMessageBoxButton(QMessageBox::No);
    QCOMPARE(AskConfirmation(QStringLiteral("Go?")), false);
    QVERIFY(!m_LeftOverAnswered);
  }

  // A dialog no test answers fails its test within the answer's time and is closed, instead of
  // holding the test until CTest's limit; seen from a child that runs the next function alone.
  void anUnansweredDialogFailsItsTest() {
    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QLatin1String(UnansweredVariable), QStringLiteral("1"));
    Child.setProcessEnvironment(Environment);
    Child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("asksWithNobodyToAnswer")});
    QVERIFY(Child.waitForFinished(4 * ModalAnswerTimeoutMs));
    const QByteArray Said = Child.readAllStandardOutput();
    QCOMPARE(Child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Child.exitCode(), 1);
    QVERIFY2(Said.contains("FAIL!  : TestHelpers::asksWithNobodyToAnswer() A dialog no test "
                           "answered stayed open: QMessageBox \"Is anybody there?\""),
             Said.constData());
    QVERIFY2(Said.contains("closed, went on"), Said.constData());
  }

  void asksWithNobodyToAnswer() {
    if (!qEnvironmentVariableIsSet(UnansweredVariable))
      QSKIP("run by anUnansweredDialogFailsItsTest");
    AskConfirmation(QStringLiteral("Is anybody there?"));
    qInfo("closed, went on");
  }

private:
  bool m_LeftOverAnswered = false;
};

QTEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
