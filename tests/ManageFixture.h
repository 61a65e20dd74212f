#pragma once

#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "common/Globals.h"
#include "forms/Form_ToDo.h"
#include "forms/ToDoListModel.h"
#include "forms/ToDoListView.h"
#include "support/HelpWindow.h"
#include "support/ModalAnswer.h"
#include "support/WindowsValuesDesktop.h"

// The globals of the management windows in a private folder, with a tips file beside the
// "program" and a desktop that keeps its values in memory.
class TManageFixture {
public:
  static constexpr qint32 Today = 45000;

  TManageFixture() {
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", Dir.path().toUtf8());
    AppDir = Dir.path() + QStringLiteral("/app/");
    UserDir = Dir.path() + QLatin1Char('/');
    QDir().mkpath(AppDir);
    WriteTips("first tip\nsecond tip\nthird tip\n");
    LastDay = Today;
    Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
    ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
    auto Backend = std::make_unique<TWindowsValuesDesktop>();
    Desktop = Backend.get();
    SetDesktopBackend(std::move(Backend));
  }
  ~TManageFixture() {
    delete Form.data();
    ToDoList->ClearItems();
    ToDoList.reset();
    Settings.reset();
    UserDir.clear();
    AppDir.clear();
  }
  TManageFixture(const TManageFixture&) = delete;
  TManageFixture& operator=(const TManageFixture&) = delete;

  void WriteTips(const QByteArray& Text) const {
    QFile File(AppDir + QStringLiteral("tips.txt"));
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(Text);
  }

  // A page of the manual beside the "program", so a help command has something to show.
  void WriteHelpPage(const QString& Page) const {
    QDir().mkpath(AppDir + QStringLiteral("help"));
    QFile File(AppDir + QStringLiteral("help/") + Page);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write("<html><body>Help</body></html>");
  }

  // The page the help window shows; empty when none is open.
  static QString ShownHelpPage() {
    QTextBrowser* Viewer = VisibleHelpViewer();
    return Viewer ? Viewer->source().fileName() : QString();
  }

  static TToDoItem* AddItem(const QString& Description, qint32 Deadline = -1,
                            const QString& Category = {}) {
    auto* Item = new TToDoItem;
    Item->Description = Description;
    Item->Category = Category;
    Item->Created = Today - 10;
    Item->Deadline = Deadline;
    ToDoList->Add(Item);
    return Item;
  }

  static void AddItems(int Count) {
    for (int Index = 0; Index < Count; ++Index)
      AddItem(QStringLiteral("item %1").arg(Index));
  }

  TFrmToDo* Open() {
    Form = new TFrmToDo;
    Form->show();
    Form->activateWindow();
    if (!QTest::qWaitForWindowExposed(Form.data()))
      return nullptr;
    Form->LV->setFocus();
    return Form.data();
  }

  QWidget* Viewport() const { return Form->LV->viewport(); }

  QPoint CellCenter(int Row, int Column) const {
    return Form->LV->visualRect(Form->LVModel->index(Row, Column)).center();
  }

  // Clicks a row where no check box lies, as a user picks rows; Ctrl adds to the selection.
  void ClickRow(int Row, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) const {
    QTest::mouseClick(Viewport(), Qt::LeftButton, Modifiers, CellCenter(Row, ClmCategory));
  }

  QList<int> SelectedRows() const {
    QList<int> Rows;
    for (const QModelIndex& Index : Form->LV->selectionModel()->selectedRows())
      Rows.append(Index.row());
    std::sort(Rows.begin(), Rows.end());
    return Rows;
  }

  QString Cell(int Row, int Column) const {
    return Form->LVModel->index(Row, Column).data().toString();
  }

  // Lets the event queue run empty once, so the idle handlers have run.
  static void RunUntilIdle() {
    bool Blocked = false;
    QObject Context;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &Context, [&Blocked] { Blocked = true; });
    RunLoopUntil([&Blocked] { return Blocked; });
  }

  QTemporaryDir Dir;
  TWindowsValuesDesktop* Desktop = nullptr;
  QPointer<TFrmToDo> Form;
};

// Answers every modal dialog that shows while it lives with its Cancel (reject), and counts them:
// proof that a key or click opened nothing.
class TModalCounter : public QObject {
public:
  TModalCounter() {
    m_Poll.setInterval(5);
    QObject::connect(&m_Poll, &QTimer::timeout, this, [this] {
      if (auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        ++Count;
        Dialog->reject();
      }
    });
    m_Poll.start();
  }
  int Count = 0;

private:
  QTimer m_Poll;
};
