// The list commands of the real program, against a running instance on a private X server and
// against the files alone, from the command line and from the session bus.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include "E2eHarness.h"
#include "support/FakeNotifications.h"

using namespace Qt::StringLiterals;
using E2e::IsPanelBand;

namespace {

const QSize Screen(1024, 768);
// Inside the panel's title band at the default position.
const QPoint PanelBand(666, 62);
// The panel's rows, where the items go.
const QRect PanelRows(646, 80, 270, 120);
const QString Bus = u"org.tasklume.Tasklume"_s;
const QString Path = u"/org/tasklume/Tasklume"_s;

struct TRun {
  int Status = -1;
  QByteArray Output;
  QByteArray Error;
};

QJsonArray JsonList(const QByteArray& Output) { return QJsonDocument::fromJson(Output).array(); }

}  // namespace

class TestE2eCommands : public QObject {
  Q_OBJECT

private slots:
  void init() {
    m_X = std::make_unique<TE2eHarness>();
    QString Error;
    QVERIFY2(m_X->StartProgramWithTray(Screen, {u"--edge"_s, u"bottom"_s, u"--align"_s, u"right"_s},
                                       Error),
             qPrintable(Error));
    m_Environment = m_X->ProgramEnvironment();
    m_Program = m_X->Program();
    m_ListFile = m_X->ProgramUserDir() + u"list.cfg"_s;
  }

  void cleanup() { m_X.reset(); }

  // With no instance the commands work on list.cfg and end without a window or a display.
  void withoutAnInstanceTheCommandsEditTheFile() {
    m_Environment.remove(u"DISPLAY"_s);
    TRun Added = Command(
        {u"add"_s, u"Buy milk"_s, u"--category"_s, u"Home"_s, u"--deadline"_s, u"2027-01-31"_s});
    QCOMPARE(Added.Status, 0);
    QCOMPARE(Added.Output, QByteArray("Added: 1. Buy milk  (Home; due 2027-01-31)\n"));
    QCOMPARE(Command({u"add"_s, u"--highlight"_s, u"Call Bob"_s}).Status, 0);
    QCOMPARE(Command({u"done"_s, u"1"_s}).Status, 0);
    const TRun Listed = Command({u"list"_s});
    QCOMPARE(Listed.Output, QByteArray("1. Buy milk  (done; Home; due 2027-01-31)\n"
                                       "2. Call Bob  (highlighted)\n"));
    // The new category joined the settings, as the item editor adds one.
    QFile Settings(QFileInfo(m_ListFile).path() + u"/pref.cfg"_s);
    QVERIFY(Settings.open(QIODevice::ReadOnly));
    QVERIFY(Settings.readAll().contains("Categories.Strings = (\r\n    'Home')"));
    QCOMPARE(Command({u"remove"_s, u"1"_s}).Status, 0);
    const QJsonArray Items = JsonList(Command({u"list"_s, u"--json"_s}).Output);
    QCOMPARE(Items.size(), 1);
    QCOMPARE(Items.at(0)[u"text"_s].toString(), u"Call Bob"_s);
    QCOMPARE(Items.at(0)[u"number"_s].toInt(), 1);
  }

  // A long answer reaches standard output whole, however its characters fall: a character
  // outside the Basic Multilingual Plane is two UTF-16 units, and a shift by one puts the pair
  // on the other side of any boundary the output is written in.
  void aLongListPrintsWhole_data() {
    QTest::addColumn<QString>("Lead");
    QTest::newRow("even") << QString();
    QTest::newRow("odd") << u"x"_s;
  }

  void aLongListPrintsWhole() {
    QFETCH(QString, Lead);
    m_Environment.remove(u"DISPLAY"_s);
    const QString Description = Lead + QString(u"\U0001F600"_s).repeated(1000);
    constexpr int Items = 20;
    QByteArray List = "[ToDoList]\r\nCount=" + QByteArray::number(Items) + "\r\n";
    QByteArray Expected;
    for (int Index = 0; Index < Items; ++Index) {
      List += QByteArray::number(Index) + ".Description=" + Description.toUtf8() + "\r\n";
      Expected += QByteArray::number(Index + 1) + ". " + Description.toUtf8() + '\n';
    }
    QVERIFY(QDir().mkpath(QFileInfo(m_ListFile).path()));
    QFile File(m_ListFile);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(List);
    File.close();
    const TRun Listed = Command({u"list"_s});
    QCOMPARE(Listed.Status, 0);
    QCOMPARE(Listed.Output, Expected);
  }

  // Usage errors give status 2 and refusals status 1, with the reason on standard error, and
  // change nothing; against the files and against a running instance alike.
  void badCommandsChangeNothing_data() {
    QTest::addColumn<QStringList>("Arguments");
    QTest::addColumn<int>("Status");
    QTest::newRow("bad date") << QStringList{u"add"_s, u"x"_s, u"--deadline"_s, u"2027-02-30"_s}
                              << 2;
    QTest::newRow("no date") << QStringList{u"add"_s, u"x"_s, u"--deadline"_s, u"soon"_s} << 2;
    QTest::newRow("no text") << QStringList{u"add"_s, u"  "_s} << 2;
    QTest::newRow("unknown option") << QStringList{u"list"_s, u"--colour"_s} << 2;
    QTest::newRow("no number") << QStringList{u"done"_s, u"first"_s} << 2;
    QTest::newRow("unknown command") << QStringList{u"finish"_s, u"1"_s} << 2;
    QTest::newRow("no such item") << QStringList{u"remove"_s, u"2"_s} << 1;
    QTest::newRow("longer than the list keeps") << QStringList{u"add"_s, QString(3000, u'x')} << 2;
  }
  void badCommandsChangeNothing() {
    QFETCH(QStringList, Arguments);
    QFETCH(int, Status);
    QCOMPARE(Command({u"add"_s, u"Keep me"_s}).Status, 0);
    const QByteArray Before = ListFileText();
    for (const bool Running : {false, true}) {
      if (Running)
        StartProgram();
      const TRun Refused = Command(Arguments);
      QCOMPARE(Refused.Status, Status);
      QCOMPARE(Refused.Output, QByteArray());
      QVERIFY(!Refused.Error.isEmpty());
      QCOMPARE(ListFileText(), Before);
    }
  }

  // Against the running program: the answer comes once the change is saved, and the desktop
  // shows it right after.
  void theRunningInstanceAppliesAndComposes() {
    StartProgram();
    const QImage Empty = m_X->RootPixels().copy(PanelRows);
    const TRun Added =
        Command({u"add"_s, u"--json"_s, u"Water the plants"_s, u"--deadline"_s, u"+2"_s});
    QCOMPARE(Added.Status, 0);
    const QJsonObject Item = QJsonDocument::fromJson(Added.Output).object();
    QCOMPARE(Item[u"number"_s].toInt(), 1);
    QCOMPARE(Item[u"deadline"_s].toString(), QDate::currentDate().addDays(2).toString(Qt::ISODate));
    // Saved before the answer came back, and drawn onto the desktop.
    QVERIFY(ListFileText().contains("0.Description=Water the plants"));
    QTRY_VERIFY(m_X->RootPixels().copy(PanelRows) != Empty);
    QCOMPARE(Command({u"list"_s}).Output.left(18), QByteArray("1. Water the plant"));
    // Done takes it off the desktop again; the list keeps it.
    QCOMPARE(Command({u"done"_s, u"1"_s}).Status, 0);
    QVERIFY(ListFileText().contains("0.Show=0"));
    QTRY_COMPARE(m_X->RootPixels().copy(PanelRows), Empty);
    QCOMPARE(Command({u"undone"_s, u"1"_s}).Status, 0);
    QTRY_VERIFY(m_X->RootPixels().copy(PanelRows) != Empty);
  }

  // With none running, the command gives the user's own picture back from its own process and
  // saves the list hidden; without any display it says what it needs and ends with status 1.
  void restoreWallpaperWithoutAnInstance() {
    StartProgram();
    QCOMPARE(Command({u"--quit"_s}).Status, 0);
    // Auto-run is on: the list stayed on the desktop.
    QVERIFY(IsPanelBand(m_X->RootPixels().pixelColor(PanelBand)));
    const TRun Restored = Command({u"restore-wallpaper"_s});
    QCOMPARE(Restored.Status, 0);
    QCOMPARE(Restored.Output + Restored.Error, QByteArray());
    QCOMPARE(m_X->RootPixels().pixelColor(PanelBand), E2e::Wallpaper);
    const QByteArray FehBg = FileText(m_X->Home() + u"/.fehbg"_s);
    QVERIFY2(FehBg.contains("/wall.png'") && !FehBg.contains("tolistbk"), FehBg.constData());
    QVERIFY(
        FileText(QFileInfo(m_ListFile).path() + u"/pref.cfg"_s).contains("DisplayList = False"));

    m_Environment.remove(u"DISPLAY"_s);
    const TRun NoDisplay = Command({u"restore-wallpaper"_s});
    QCOMPARE(NoDisplay.Status, 1);
    QCOMPARE(NoDisplay.Output, QByteArray());
    QVERIFY2(NoDisplay.Error.contains("Tasklume is not running, and restoring the wallpaper needs "
                                      "the desktop session"),
             NoDisplay.Error.constData());
  }

  // The next start finds the list hidden and the user's own picture on the desktop: it installs
  // nothing of ours, so the desktop never names a list that a later exit would leave behind.
  void aStartAfterARestoreKeepsTheUsersPicture() {
    StartProgram();
    QCOMPARE(Command({u"--quit"_s}).Status, 0);
    QCOMPARE(Command({u"restore-wallpaper"_s}).Status, 0);
    QProcess* Program = m_X->Start(m_Program, {}, m_Environment);
    QVERIFY(Program->waitForStarted());
    const QDBusConnection Connection =
        QDBusConnection::connectToBus(m_X->SessionBus(), u"restarted"_s);
    QTRY_VERIFY_WITH_TIMEOUT(Connection.interface()->isServiceRegistered(Bus).value(), 20000);
    // Answered by the instance once it has composed the desktop for the changed list.
    QCOMPARE(Command({u"add"_s, u"Water the plants"_s}).Status, 0);
    const QByteArray FehBg = FileText(m_X->Home() + u"/.fehbg"_s);
    QVERIFY2(FehBg.contains("/wall.png'") && !FehBg.contains("tolistbk"), FehBg.constData());
    QCOMPARE(m_X->RootPixels().pixelColor(PanelBand), E2e::Wallpaper);
  }

  // "show" opens the Manage window of the running program, starting it first when none runs.
  void showOpensTheManageWindow() {
    QProcess* Started = m_X->Start(m_Program, {u"show"_s}, m_Environment);
    QTRY_VERIFY_WITH_TIMEOUT(ManageWindowShown(), 20000);
    QCOMPARE(Started->state(), QProcess::Running);  // it became the running program
    QCOMPARE(Command({u"--quit"_s}).Status, 0);
    QVERIFY(Started->waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!ManageWindowShown(), 10000);
    StartProgram();
    QVERIFY(!ManageWindowShown());
    QCOMPARE(Command({u"show"_s}).Status, 0);
    QTRY_VERIFY_WITH_TIMEOUT(ManageWindowShown(), 10000);
  }

  // Commands from many starts at once queue at the running instance, or take turns at the files
  // when none runs: none is lost.
  void parallelCommandsLoseNone_data() {
    QTest::addColumn<bool>("Running");
    QTest::newRow("instance running") << true;
    QTest::newRow("files alone") << false;
  }
  void parallelCommandsLoseNone() {
    QFETCH(bool, Running);
    if (Running)
      StartProgram();
    constexpr int Count = 50;
    QList<QProcess*> Runs;
    for (int I = 0; I < Count; ++I)
      Runs << m_X->Start(m_Program, {u"add"_s, u"Item %1"_s.arg(I)}, m_Environment);
    for (QProcess* Run : std::as_const(Runs)) {
      QVERIFY(Run->waitForFinished(90000));
      QCOMPARE(Run->exitCode(), 0);
    }
    const QJsonArray Items = JsonList(Command({u"list"_s, u"--json"_s}).Output);
    QCOMPARE(Items.size(), Count);
    QSet<QString> Texts;
    for (const QJsonValue Entry : Items)
      Texts.insert(Entry[u"text"_s].toString());
    QCOMPARE(Texts.size(), Count);
  }

  // The same commands on the session bus, introspectable, with a signal for every change.
  void theSessionBusOffersTheCommands() {
    const QString Address = m_X->SessionBus();
    QDBusConnection Connection = QDBusConnection::connectToBus(Address, u"watcher"_s);
    StartProgram();
    QTRY_VERIFY_WITH_TIMEOUT(Connection.interface()->isServiceRegistered(Bus).value(), 10000);
    QSignalSpy Changed(this, &TestE2eCommands::ListChanged);
    QVERIFY(Connection.connect(Bus, Path, Bus, u"ListChanged"_s, this,
                               SIGNAL(ListChanged(QDBusMessage))));

    TRun Introspected =
        GdbusCall({u"introspect"_s, u"--xml"_s, u"--dest"_s, Bus, u"--object-path"_s, Path});
    QCOMPARE(Introspected.Status, 0);
    for (const char* Member : {"name=\"Add\"", "name=\"List\"", "name=\"Done\"", "name=\"Undone\"",
                               "name=\"Remove\"", "name=\"Show\"", "name=\"ListChanged\""})
      QVERIFY2(Introspected.Output.contains(Member), Member);

    TRun Added = GdbusCall({u"call"_s, u"--dest"_s, Bus, u"--object-path"_s, Path, u"--method"_s,
                            Bus + u".Add"_s, u"Pay rent"_s, u"Home"_s, u"tomorrow"_s, u"true"_s});
    QCOMPARE(Added.Status, 0);
    QVERIFY2(Added.Output.contains("\\\"number\\\":1") || Added.Output.contains("\"number\":1"),
             Added.Output);
    QVERIFY(Changed.wait(5000));
    const auto Signal = [&Changed](int Index) {
      return Changed.at(Index).at(0).value<QDBusMessage>();
    };
    QCOMPARE(Signal(0).signature(), u"asasas"_s);
    QCOMPARE(Command({u"list"_s}).Output,
             QByteArray("1. Pay rent  (Home; due ") +
                 QDate::currentDate().addDays(1).toString(Qt::ISODate).toUtf8() +
                 "; highlighted)\n");
    const QStringList AddedIds = Signal(0).arguments().at(0).toStringList();
    QCOMPARE(AddedIds.size(), 1);
    QCOMPARE(GdbusCall({u"call"_s, u"--dest"_s, Bus, u"--object-path"_s, Path, u"--method"_s,
                        Bus + u".Done"_s, u"1"_s})
                 .Status,
             0);
    QTRY_COMPARE(Changed.size(), 2);
    QCOMPARE(Signal(1).arguments().at(1).toStringList(), AddedIds);
    // A refusal and a usage error come back as errors and change nothing.
    const TRun Missing = GdbusCall({u"call"_s, u"--dest"_s, Bus, u"--object-path"_s, Path,
                                    u"--method"_s, Bus + u".Remove"_s, u"7"_s});
    QVERIFY(Missing.Status != 0);
    QVERIFY2(Missing.Error.contains("org.tasklume.Tasklume.Error.Refused"), Missing.Error);
    const TRun BadDate =
        GdbusCall({u"call"_s, u"--dest"_s, Bus, u"--object-path"_s, Path, u"--method"_s,
                   Bus + u".Add"_s, u"x"_s, u""_s, u"31/01/2027"_s, u"false"_s});
    QVERIFY2(BadDate.Error.contains("InvalidArgs"), BadDate.Error);
    QCOMPARE(JsonList(Command({u"list"_s, u"--json"_s}).Output).size(), 1);
    QCOMPARE(Changed.size(), 2);
  }

  // Another program holding the name first: the user hears of it once, and the commands come
  // to the bus as soon as the name is free.
  void aTakenBusNameIsToldAndTakenWhenItFrees() {
    QDBusConnection Connection = QDBusConnection::connectToBus(m_X->SessionBus(), u"other"_s);
    TFakeNotifications Notices;
    QVERIFY(Notices.Register(Connection));
    QVERIFY(Connection.registerService(Bus));
    StartProgram();
    QTRY_COMPARE_WITH_TIMEOUT(Notices.Summaries,
                              QStringList{u"Tasklume is not on the session bus yet"_s}, 10000);
    QVERIFY2(Notices.Bodies.constFirst().contains(u"Another program holds the name "_s + Bus),
             qPrintable(Notices.Bodies.constFirst()));
    QCOMPARE(Connection.interface()->serviceOwner(Bus).value(), Connection.baseService());

    QVERIFY(Connection.unregisterService(Bus));
    QTRY_VERIFY_WITH_TIMEOUT(
        Connection.interface()->serviceOwner(Bus).value() != Connection.baseService() &&
            Connection.interface()->isServiceRegistered(Bus).value(),
        10000);
    const TRun Listed = GdbusCall({u"call"_s, u"--dest"_s, Bus, u"--object-path"_s, Path,
                                   u"--method"_s, Bus + u".List"_s, u""_s});
    QCOMPARE(Listed.Status, 0);
    QCOMPARE(Notices.Summaries.size(), 1);
  }

signals:
  void ListChanged(const QDBusMessage& Signal);

private:
  TRun RunWith(const QString& Program, const QStringList& Arguments) {
    QProcess Process;
    Process.setProcessEnvironment(m_Environment);
    Process.start(Program, Arguments);
    if (!Process.waitForFinished(60000)) {
      Process.kill();
      Process.waitForFinished();
      return {};
    }
    return {Process.exitCode(), Process.readAllStandardOutput(), Process.readAllStandardError()};
  }
  TRun Command(const QStringList& Arguments) { return RunWith(m_Program, Arguments); }
  TRun GdbusCall(const QStringList& Arguments) {
    return RunWith(u"gdbus"_s,
                   QStringList{Arguments.constFirst(), u"--session"_s} + Arguments.mid(1));
  }
  bool ManageWindowShown() {
    QByteArray Found;
    m_X->Run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s, u"^Manage To-Do List"_s},
             m_Environment, 5000, &Found);
    return !Found.trimmed().isEmpty();
  }
  static QByteArray FileText(const QString& Path) {
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
  }
  QByteArray ListFileText() const { return FileText(m_ListFile); }
  // Starts the program and waits until it has put its panel onto the desktop.
  void StartProgram() {
    QProcess* Program = m_X->Start(m_Program, {}, m_Environment);
    QVERIFY(Program->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(IsPanelBand(m_X->RootPixels().pixelColor(PanelBand)), 20000);
  }

  std::unique_ptr<TE2eHarness> m_X;
  QProcessEnvironment m_Environment;
  QString m_Program;
  QString m_ListFile;
};

QTEST_GUILESS_MAIN(TestE2eCommands)
#include "tst_e2e_commands.moc"
