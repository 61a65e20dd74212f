// Every kind of writer changes the list, and every follower of the list hears of it: the session
// bus (seen by gdbus monitor), the desktop picture, an open Manage window.

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "app/DataReload.h"
#include "app/Form_Main.h"
#include "common/Forms.h"
#include "common/Globals.h"
#include "forms/Form_Import.h"
#include "forms/Form_Setting.h"
#include "forms/Form_ToDo.h"
#include "forms/SettingControls.h"
#include "forms/ToDoListModel.h"
#include "forms/ToDoListView.h"
#include "platform/BusService.h"
#include "platform/SingleInstance.h"
#include "support/MainTick.h"
#include "support/ModalAnswer.h"
#include "support/TourSeen.h"
#include "support/WindowsValuesDesktop.h"

using namespace Qt::StringLiterals;

namespace {

const QString NoTrayRecord = QStringLiteral("notray.flag");

// The signals gdbus monitor printed, each as its three lists of ids.
QList<TListChange> MonitoredChanges(const QByteArray& Output) {
  static const QRegularExpression Signal(QStringLiteral(
      R"(ListChanged \((?:@as )?\[([^\]]*)\], (?:@as )?\[([^\]]*)\], (?:@as )?\[([^\]]*)\]\))"));
  static const QRegularExpression Id(QStringLiteral("'([^']*)'"));
  const auto Ids = [](const QString& Text) {
    QStringList Found;
    for (const QRegularExpressionMatch& Match : Id.globalMatch(Text))
      Found << Match.captured(1);
    return Found;
  };
  QList<TListChange> Changes;
  for (const QRegularExpressionMatch& Match : Signal.globalMatch(QString::fromUtf8(Output)))
    Changes.append({Ids(Match.captured(1)), Ids(Match.captured(2)), Ids(Match.captured(3))});
  return Changes;
}

}  // namespace

class TestChangeFollowers : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    MarkTourSeenBesideTests();
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", m_Home.path().toUtf8());
  }

  void init() {
    auto Desktop = std::make_unique<TWindowsValuesDesktop>();
    m_Desktop = Desktop.get();
    SetDesktopBackend(std::move(Desktop));
    m_Instance = std::make_unique<TSingleInstance>(QStringLiteral("followers-socket"),
                                                   QStringLiteral("followers-lock"));
    QVERIFY(!m_Instance->FindRunningInstance());
    m_Main = std::make_unique<TFrmMain>(m_Instance.get());
    m_Data = std::make_unique<QTemporaryDir>();
    UserDir = m_Data->path() + QLatin1Char('/');
    Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
    ToDoList->ClearItems();
    ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
    m_Main->FollowChanges();
    delete m_Main->DataReload;
    m_Main->DataReload = new TDataReload(m_Main.get());
    QFile Told(UserDir + NoTrayRecord);
    QVERIFY(Told.open(QIODevice::WriteOnly));
    for (const char* Text : {"first", "second"}) {
      auto* Item = new TToDoItem;
      Item->Description = QLatin1String(Text);
      ToDoList->Add(Item);
    }
    ToDoList->Save();
    WaitForComposition();
    m_FirstId = ToDoList->Item(0)->Uid;
  }

  void cleanup() {
    CloseOpenForms(m_Main.get());
    m_Main.reset();
    m_Instance.reset();
    SetDesktopBackend(nullptr);
  }

  void busFollows_data() { Writers(); }
  void busFollows() {
    QFETCH(QString, Writer);
    QProcess Monitor;
    Monitor.start(QStringLiteral("gdbus"), {QStringLiteral("monitor"), QStringLiteral("--session"),
                                            QStringLiteral("--dest"), TBusService::ServiceName});
    QByteArray Output;
    const auto Read = [&Monitor, &Output] {
      Output += Monitor.readAllStandardOutput();
      return Output;
    };
    // Once gdbus has found the name's owner, it hears every signal from there on.
    QTRY_VERIFY(Read().contains("is owned by"));
    Write(Writer);
    QTRY_VERIFY(!MonitoredChanges(Read()).isEmpty());
    const QList<TListChange> Changes = MonitoredChanges(Output);
    QCOMPARE(Changes.size(), 1);
    CheckChange(Changes.constFirst());
    Monitor.terminate();
    QVERIFY(Monitor.waitForFinished());
  }

  // A client names an item by its id, whole or a unique start of it, as the command line does;
  // an id that no item has is refused and changes nothing.
  void busNamesItemsByTheirIds_data() {
    QTest::addColumn<QString>("Method");
    QTest::addColumn<int>("IdLength");  // of the first item's id; 0: an id no item has
    QTest::addColumn<QString>("Error");
    QTest::addColumn<QString>("After");  // the first item: shown, done or removed
    const QString Refused = QStringLiteral("org.tasklume.Tasklume.Error.Refused");
    QTest::newRow("done by the whole id") << u"DoneItem"_s << 36 << QString() << u"done"_s;
    QTest::newRow("done by a unique start") << u"DoneItem"_s << 8 << QString() << u"done"_s;
    QTest::newRow("undone by a unique start") << u"UndoneItem"_s << 9 << QString() << u"shown"_s;
    QTest::newRow("removed by the whole id") << u"RemoveItem"_s << 36 << QString() << u"removed"_s;
    QTest::newRow("done by an unknown id") << u"DoneItem"_s << 0 << Refused << u"shown"_s;
    QTest::newRow("removed by an unknown id") << u"RemoveItem"_s << 0 << Refused << u"shown"_s;
  }
  void busNamesItemsByTheirIds() {
    QFETCH(QString, Method);
    QFETCH(int, IdLength);
    QFETCH(QString, Error);
    if (Method == u"UndoneItem") {
      ToDoList->Item(0)->Show = false;
      ToDoList->Save();
    }
    const QString Id = IdLength ? m_FirstId.left(IdLength)
                                : QStringLiteral("ffffffff-ffff-4fff-bfff-ffffffffffff");
    CallOnTheBus(Method, {u'\'' + Id + u'\''}, Error);
    QTEST(FirstItemState(), "After");
  }

  void desktopFollows_data() { Writers(); }
  void desktopFollows() {
    QFETCH(QString, Writer);
    const qsizetype Installs = m_Desktop->Installs.size();
    Write(Writer);
    WaitForComposition();
    QCOMPARE(m_Desktop->Installs.size(), Installs + 1);
  }

  void manageWindowFollows_data() { Writers(); }
  void manageWindowFollows() {
    QFETCH(QString, Writer);
    TFrmToDo* Form = ShowSingleForm<TFrmToDo>();
    QVERIFY(QTest::qWaitForWindowExposed(Form));
    Write(Writer);
    QCOMPARE(Form->LVModel->rowCount(), ToDoList->Count());
    for (int Row = 0; Row < ToDoList->Count(); ++Row)
      QCOMPARE(Form->LVModel->index(Row, ClmDescription).data().toString(),
               ToDoList->Item(Row)->Description);
  }

  // The open Settings window lists a category that a writer brought.
  void settingsWindowFollows_data() {
    QTest::addColumn<QString>("Writer");
    QTest::newRow("command") << QStringLiteral("command");
    QTest::newRow("D-Bus") << QStringLiteral("D-Bus");
    QTest::newRow("import") << QStringLiteral("import");
  }
  void settingsWindowFollows() {
    QFETCH(QString, Writer);
    ShowSettings(TFrmSetting::PageCategories, true);
    auto* Form = FindOpenForm<TFrmSetting>();
    QVERIFY(Form);
    if (Writer == u"command")
      QCOMPARE(m_Main
                   ->RunCommand({QStringLiteral("add"), QStringLiteral("--category"), NewCategory,
                                 QStringLiteral("seeds")})
                   .Status,
               0);
    else if (Writer == u"D-Bus")
      CallOnTheBus(QStringLiteral("Add"),
                   {QStringLiteral("seeds"), NewCategory, QString(), QStringLiteral("false")});
    else
      ImportAnItem();
    QCOMPARE(Settings->Categories(), QStringList{NewCategory});
    QCOMPARE(Form->LstBxCategModel->rowCount(), 1);
    QCOMPARE(Form->LstBxCategModel->index(0).data().toString(), NewCategory);
  }

private:
  inline static const QString NewCategory = QStringLiteral("Garden");

  void Writers() {
    QTest::addColumn<QString>("Writer");
    QTest::addColumn<QString>("Kind");  // of the change: "added", "changed" or "removed"
    QTest::newRow("Manage window") << QStringLiteral("Manage window") << QStringLiteral("removed");
    QTest::newRow("command") << QStringLiteral("command") << QStringLiteral("changed");
    QTest::newRow("D-Bus") << QStringLiteral("D-Bus") << QStringLiteral("changed");
    QTest::newRow("reload") << QStringLiteral("reload") << QStringLiteral("changed");
    QTest::newRow("import") << QStringLiteral("import") << QStringLiteral("added");
  }

  // Changes the list as the writer's user does, up to the list's save.
  void Write(const QString& Writer) {
    if (Writer == u"Manage window")
      DeleteInTheManageWindow();
    else if (Writer == u"command")
      QCOMPARE(m_Main->RunCommand({QStringLiteral("done"), QStringLiteral("1")}).Status, 0);
    else if (Writer == u"D-Bus")
      CallOnTheBus(QStringLiteral("Done"), {QStringLiteral("1")});
    else if (Writer == u"reload")
      ChangeTheFileElsewhere();
    else
      ImportAnItem();
  }

  // The first row deleted and applied.
  void DeleteInTheManageWindow() {
    TFrmToDo* Form = ShowSingleForm<TFrmToDo>();
    QVERIFY(QTest::qWaitForWindowExposed(Form));
    Form->LV->selectRow(0);
    WhenModalShows([](QWidget*) { ClickMessageBoxButton(QMessageBox::Yes); });
    QTest::mouseClick(Form->SpdBtnDel, Qt::LeftButton);
    QCOMPARE(ToDoList->Count(), 1);
    QTest::mouseClick(Form->SpdBtnApply, Qt::LeftButton);
  }

  // As a client does, from a program of its own; the call fails with Error where one is given.
  void CallOnTheBus(const QString& Method, const QStringList& Arguments,
                    const QString& Error = QString()) {
    QProcess Client;
    Client.start(QStringLiteral("gdbus"),
                 QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                             QStringLiteral("--dest"), TBusService::ServiceName,
                             QStringLiteral("--object-path"), TBusService::ObjectPath,
                             QStringLiteral("--method"), TBusService::ServiceName + u'.' + Method} +
                     Arguments);
    // The program answers from this event loop, so the client is not waited for blocking it.
    QTRY_COMPARE(Client.state(), QProcess::NotRunning);
    if (Error.isEmpty()) {
      QCOMPARE(Client.exitCode(), 0);
      return;
    }
    const QString Told = QString::fromUtf8(Client.readAllStandardError());
    QVERIFY2(Client.exitCode() != 0 && Told.contains(Error), qPrintable(Told));
  }

  QString FirstItemState() const {
    for (int Index = 0; Index < ToDoList->Count(); ++Index)
      if (ToDoList->Item(Index)->Uid == m_FirstId)
        return ToDoList->Item(Index)->Show ? QStringLiteral("shown") : QStringLiteral("done");
    return QStringLiteral("removed");
  }

  void ChangeTheFileElsewhere() {
    TToDoList Other(ToDoList->FileName());
    Other.Load();
    Other.Item(0)->Show = false;
    Other.Save();
    m_Main->DataReload->Check();
    QVERIFY(!ToDoList->Item(0)->Show);
  }

  // Appended from a file through the wizard of the open Manage window, then applied.
  void ImportAnItem() {
    TToDoList Exported(UserDir + QStringLiteral("more.tlm"));
    auto* Item = new TToDoItem;
    Item->Description = QStringLiteral("imported");
    Item->Category = NewCategory;
    Exported.Add(Item);
    Exported.SaveToFile(Exported.FileName());
    TFrmToDo* Form = ShowSingleForm<TFrmToDo>();
    TFrmImport Import(Form);
    Import.show();
    Import.RdEnd->setChecked(true);
    QTest::mouseClick(Import.BitBtnNext, Qt::LeftButton);
    Import.LblEdtPath->setText(Exported.FileName());
    QTest::mouseClick(Import.BitBtnNext, Qt::LeftButton);
    QTest::mouseClick(Import.BitBtnFinish, Qt::LeftButton);
    QCOMPARE(ToDoList->Count(), 3);
    QTest::mouseClick(Form->SpdBtnApply, Qt::LeftButton);
  }

  void CheckChange(const TListChange& Change) {
    QFETCH(QString, Kind);
    if (Kind == u"added") {
      QCOMPARE(Change.Added, QStringList{ToDoList->Item(ToDoList->Count() - 1)->Uid});
      QVERIFY(Change.Changed.isEmpty() && Change.Removed.isEmpty());
    } else {
      QCOMPARE(Kind == u"changed" ? Change.Changed : Change.Removed, QStringList{m_FirstId});
      QCOMPARE(Change.Added, QStringList());
      QCOMPARE(Kind == u"changed" ? Change.Removed : Change.Changed, QStringList());
    }
  }

  QTemporaryDir m_Home;
  std::unique_ptr<QTemporaryDir> m_Data;
  TWindowsValuesDesktop* m_Desktop = nullptr;
  std::unique_ptr<TSingleInstance> m_Instance;
  std::unique_ptr<TFrmMain> m_Main;
  QString m_FirstId;
};

QTEST_MAIN(TestChangeFollowers)
#include "tst_change_followers.moc"
