// Load and save of list files beside a plain read-and-split and a plain write of the same bytes.
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchItems.h"
#include "model/Class_ToDoList.h"

namespace {

template <class F>
double BestMilliseconds(int Runs, F&& Work) {
  double Best = 1e300;
  for (int Run = 0; Run < Runs; ++Run) {
    QElapsedTimer Timer;
    Timer.start();
    Work();
    Best = std::min(Best, double(Timer.nsecsElapsed()) / 1e6);
  }
  return Best;
}

void Measure(const QString& Path, int Items) {
  TToDoList List(Path);
  AddTypicalItems(List, Items);
  const int Runs = Items <= 1000 ? 50 : 5;
  const double Save = BestMilliseconds(Runs, [&] { List.Save(); });
  QFile File(Path);
  File.open(QIODevice::ReadOnly);
  const QByteArray Bytes = File.readAll();
  File.close();
  const double PlainWrite = BestMilliseconds(Runs, [&] {
    QFile Out(Path + QStringLiteral(".plain"));
    Out.open(QIODevice::WriteOnly);
    Out.write(Bytes);
  });
  const double SyncedWrite = BestMilliseconds(Runs, [&] {
    QSaveFile Out(Path + QStringLiteral(".synced"));
    Out.open(QIODevice::WriteOnly);
    Out.write(Bytes);
    Out.commit();
  });
  const double Load = BestMilliseconds(Runs, [&] { List.Load(); });
  // A list that held nothing gives every item read a new id.
  const double FirstLoad = BestMilliseconds(Runs, [&] {
    TToDoList Fresh(Path);
    Fresh.Load();
  });
  qsizetype Lines = 0;
  const double PlainRead = BestMilliseconds(Runs, [&] {
    QFile In(Path);
    In.open(QIODevice::ReadOnly);
    Lines = In.readAll().split('\n').size();
  });
  std::printf(
      "%7d items (%4.1f MB, %lld lines)\n"
      "  save %8.2f ms %6.3f us/item; plain write %.2f ms, synced atomic write %.2f ms "
      "(save is %.1fx that)\n"
      "  load %8.2f ms %6.3f us/item; plain read+split %.2f ms (load is %.1fx that)\n"
      "  first load, ids given: %.2f ms (%.1fx the plain read)\n",
      Items, double(Bytes.size()) / 1e6, static_cast<long long>(Lines), Save, Save * 1000 / Items,
      PlainWrite, SyncedWrite, Save / SyncedWrite, Load, Load * 1000 / Items, PlainRead,
      Load / PlainRead, FirstLoad, FirstLoad / PlainRead);
}

}  // namespace

int main() {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("list.cfg"));
  std::printf("List file: save writes atomically with a flush to disk; plain write does not.\n");
  for (const int Items : {1000, 100000})
    Measure(Path, Items);
}
