// libFuzzer target: the list reader on any bytes, followed by a save and a reload.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "model/Class_ToDoList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static QTemporaryDir Dir(QDir::tempPath() + QStringLiteral("/fuzz-todolist-XXXXXX"));
  static const QString Path = Dir.filePath(QStringLiteral("list.cfg"));
  {
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    File.write(reinterpret_cast<const char*>(Data), qint64(Size));
  }
  TToDoList List(Path);
  List.Load();
  if (List.IsCut()) {  // a file that did not load whole is never saved over
    List.ClearItems();
    return 0;
  }
  const int Count = List.Count();
  List.Save();
  List.Load();
  // What the program writes must read back as the same number of items.
  if (List.Count() != Count)
    __builtin_trap();
  List.ClearItems();
  return 0;
}
