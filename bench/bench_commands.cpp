// The list commands of the real program on a private X server: "tasklume add" against a running
// instance, to the new wallpaper installed, beside the composition alone in the same run; and
// "tasklume list" of 100,000 items with no instance, beside a plain read of list.cfg.
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "common/DesktopPicture.h"
#include "common/Globals.h"
#include "common/StartUp.h"
#include "e2e/E2eHarness.h"
#include "platform/LoginName.h"

namespace {

using namespace Qt::StringLiterals;

constexpr int Rounds = 15;
constexpr int ListCount = 100000;

double Median(QList<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values.at(Values.size() / 2);
}

double RunMs(TE2eHarness& X, const QString& Program, const QStringList& Arguments,
             const QProcessEnvironment& Environment) {
  QElapsedTimer Clock;
  Clock.start();
  QByteArray Output;
  if (X.Run(Program, Arguments, Environment, 60000, &Output) != 0)
    std::fprintf(stderr, "%s failed: %s\n", qPrintable(Arguments.join(u' ')), Output.constData());
  return double(Clock.nsecsElapsed()) / 1e6;
}

template <class TWork>
double TimeMs(TWork Work) {
  QElapsedTimer Clock;
  Clock.start();
  Work();
  return double(Clock.nsecsElapsed()) / 1e6;
}

// The list file's own save, in this process: part of every changing command.
double SaveMs(const QString& Dir) {
  TToDoList List(Dir + u"list.cfg"_s);
  List.Load();
  const double Ms = TimeMs([&List] { List.Save(); });
  List.ClearItems();
  return Ms;
}

// The composition alone, in this process, of the list the instance holds, on the same server.
double ComposeMs(const QString& Dir) {
  UserDir = Dir;
  LastDay = qint32(CurrentDate());
  Settings = std::make_unique<TSettings>(UserDir + u"pref.cfg"_s);
  Settings->Load();
  ToDoList = std::make_unique<TToDoList>(UserDir + u"list.cfg"_s);
  ToDoList->Load();
  QElapsedTimer Clock;
  Clock.start();
  ComposeDesktop();
  const double Ms = double(Clock.nsecsElapsed()) / 1e6;
  ToDoList->ClearItems();
  ToDoList.reset();
  Settings.reset();
  return Ms;
}

void WriteList(const QString& Path, int Count) {
  QByteArray Text = "[ToDoList]\r\nCount=" + QByteArray::number(Count) + "\r\n";
  for (int I = 0; I < Count; ++I) {
    const QByteArray Key = QByteArray::number(I) + '.';
    Text += Key + "Description=Item " + QByteArray::number(I + 1) + "\r\n" + Key +
            "Category=Work\r\n" + Key + "Show=1\r\n" + Key + "Highlight=0\r\n" + Key +
            "Created=46000\r\n" + Key + "Edited=-1\r\n" + Key + "Deadline=46010\r\n";
  }
  QFile File(Path);
  if (File.open(QIODevice::WriteOnly))
    File.write(Text);
}

QByteArray FileBytes(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// The instance takes the lock some time after its process starts, and a command that comes
// first runs on the files instead; its first composition, at its first tick, shows it is up.
bool WaitForFirstComposition(const QString& Picture, QProcess* Instance) {
  const QDeadlineTimer Deadline(60000);
  while (!QFile::exists(Picture)) {
    if (Deadline.hasExpired() || Instance->state() != QProcess::Running)
      return false;
    QThread::msleep(20);
  }
  return true;
}

void AddFigures(TE2eHarness& X, const QString& Program, const QProcessEnvironment& Environment,
                const QString& Dir) {
  const QString Picture = Dir + u"tolistbk.bmp"_s;
  QProcess* Instance = X.Start(Program, {}, Environment);
  if (!Instance->waitForStarted() || !WaitForFirstComposition(Picture, Instance)) {
    std::fprintf(stderr, "The instance did not come up.\n");
    return;
  }
  QList<double> Adds;
  QList<double> Compositions;
  QList<double> Saves;
  for (int I = 0; I < Rounds; ++I)
    Adds << RunMs(X, Program, {u"add"_s, u"Item %1"_s.arg(I)}, Environment);
  const QByteArray Composed = FileBytes(Picture);
  // The instance ended first: the compositions below start from pref.cfg as it left it, with the
  // user's own wallpaper, as its commands did, and neither waits on the other's work at the X
  // server.
  X.Run(Program, {u"--quit"_s}, Environment, 30000, nullptr);
  Instance->waitForFinished(10000);
  for (int I = 0; I < Rounds; ++I) {
    Compositions << ComposeMs(Dir);
    Saves << SaveMs(Dir);
  }
  if (FileBytes(Picture) != Composed)
    std::fprintf(stderr,
                 "The composition alone made another picture than the last add did: "
                 "the figures below compare different work.\n");
  const double Add = Median(Adds);
  const double Compose = Median(Compositions);
  std::printf("tasklume add, instance running, to the wallpaper installed: median %.1f ms\n", Add);
  std::printf("composition alone, same list and server:                   median %.1f ms\n",
              Compose);
  std::printf("the command's own cost on top: %.1f ms (aim: at most 20 ms)\n", Add - Compose);
  std::printf("  of which the save of list.cfg (written and synced to disk): median %.1f ms\n",
              Median(Saves));
  std::printf("  and the start of the tasklume executable (--version): %.1f ms\n",
              RunMs(X, Program, {u"--version"_s}, Environment));
}

// The least any reader of list.cfg does, in this process: find each line's end and its equals
// sign, and nothing more.
double LineSplitMs(const QString& Path) {
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly))
    return 0;
  const QByteArray Content = File.readAll();
  return TimeMs([&Content, &Path] {
    qsizetype Entries = 0;
    for (QByteArrayView Rest(Content); !Rest.isEmpty();) {
      const qsizetype End = Rest.indexOf('\n');
      const QByteArrayView Line = End < 0 ? Rest : Rest.first(End);
      Entries += Line.contains('=');
      Rest = End < 0 ? QByteArrayView() : Rest.sliced(End + 1);
    }
    if (Entries == 0)
      std::fprintf(stderr, "no entries in %s\n", qPrintable(Path));
  });
}

void ListFigures(TE2eHarness& X, const QString& Program, const QProcessEnvironment& Environment,
                 const QString& Dir) {
  const QString ListFile = Dir + u"list.cfg"_s;
  WriteList(ListFile, ListCount);
  QList<double> Lists;
  QList<double> Reads;
  QList<double> Loads;
  QList<double> Splits;
  QList<double> Starts;
  for (int I = 0; I < Rounds / 3; ++I) {
    Splits << LineSplitMs(ListFile);
    Starts << RunMs(X, Program, {u"--version"_s}, Environment);
    Lists << RunMs(X, Program, {u"list"_s}, Environment);
    Reads << RunMs(X, u"cat"_s, {ListFile}, Environment);
    Loads << TimeMs([&ListFile] {
      TToDoList List(ListFile);
      List.Load();
      List.ClearItems();
    });
  }
  const double List = Median(Lists);
  const double Read = Median(Reads);
  const double Load = Median(Loads);
  std::printf("tasklume list, %d items, no instance: median %.1f ms\n", ListCount, List);
  std::printf("plain read of list.cfg (cat, %lld bytes): median %.1f ms\n",
              QFileInfo(ListFile).size(), Read);
  std::printf("the list file read as the program reads it (TToDoList::Load): median %.1f ms\n",
              Load);
  std::printf("ratio to the plain read: %.2f, to the program's read: %.2f (aim: at most 2)\n",
              List / Read, List / Load);
  std::printf(
      "  beside the least such a command pays: the executable's start (--version) %.1f ms,"
      "\n  and the file's lines found in memory, nothing parsed: %.1f ms\n",
      Median(Starts), Median(Splits));
}

}  // namespace

int main(int argc, char* argv[]) {
  TE2eHarness X;
  QString Error;
  if (!X.StartX(QSize(1920, 1080), Error)) {
    std::fprintf(stderr, "%s\n", qPrintable(Error));
    return 1;
  }
  X.UseInThisProcess();
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication App(argc, argv);
  QProcessEnvironment Environment = X.Environment();
  Environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
  QDir().mkpath(X.Home() + u"/app"_s);
  const QString Program = X.Home() + u"/app/tasklume"_s;
  QFile::copy(QStringLiteral(TASKLUME_EXECUTABLE), Program);
  const QString Dir = X.Home() + u"/app/"_s + LoginName() + u'/';
  // The wallpaper the composition starts from.
  QImage Picture(64, 48, QImage::Format_RGB32);
  Picture.fill(Qt::darkCyan);
  Picture.save(X.Home() + u"/wall.png"_s);
  QFile FehBg(X.Home() + u"/.fehbg"_s);
  if (FehBg.open(QIODevice::WriteOnly))
    FehBg.write("#!/bin/sh\nfeh --no-fehbg --bg-scale '" + X.Home().toUtf8() + "/wall.png'\n");
  FehBg.close();
  AddFigures(X, Program, Environment, Dir);
  ListFigures(X, Program, Environment, Dir);
  return 0;
}
