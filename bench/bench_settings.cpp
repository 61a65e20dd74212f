// Load and Save of the settings file, each beside a plain read or write of the same bytes.
#include "model/AtomicFile.h"
#include "model/Class_Settings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

template <typename TRun>
double MicrosecondsPerRun(int Runs, TRun&& Run) {
  QElapsedTimer Timer;
  Timer.start();
  for (int Index = 0; Index < Runs; ++Index)
    Run();
  return double(Timer.nsecsElapsed()) / 1000.0 / Runs;
}

QByteArray ReadAll(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

void Measure(const char* Label, TSettings& Settings, const QString& PlainPath, int Runs) {
  Settings.Save();
  const QByteArray Bytes = ReadAll(Settings.FileName());
  qsizetype Sink = 0;  // keeps the plain reads from being optimised away

  const double Load = MicrosecondsPerRun(Runs, [&] {
    TSettings Loaded(Settings.FileName());
    Loaded.Load();
    Sink += Loaded.Categories().size();
  });
  const double Read =
      MicrosecondsPerRun(Runs, [&] { Sink += ReadAll(Settings.FileName()).size(); });
  const double Save = MicrosecondsPerRun(Runs, [&] { Settings.Save(); });
  const double Write = MicrosecondsPerRun(Runs, [&] {
    QFile File(PlainPath);
    if (File.open(QIODevice::WriteOnly))
      Sink += File.write(Bytes);
  });
  QString ErrorText;
  const double AtomicWrite =
      MicrosecondsPerRun(Runs, [&] { Sink += WriteFileAtomically(PlainPath, Bytes, ErrorText); });
  const double Text = MicrosecondsPerRun(Runs, [&] { Sink += Settings.SaveToText().size(); });

  std::printf("%-16s %7lld bytes, %d runs (sink %lld)\n", Label,
              static_cast<long long>(Bytes.size()), Runs, static_cast<long long>(Sink));
  std::printf("  Load  %9.1f us   plain read of the same bytes   %9.1f us   (x%.1f)\n", Load, Read,
              Load / Read);
  std::printf("  Save  %9.1f us   plain write of the same bytes  %9.1f us   (x%.1f)\n", Save, Write,
              Save / Write);
  std::printf("        of which: building the text %9.1f us, atomic write of the bytes %9.1f us\n",
              Text, AtomicWrite);
}

}  // namespace

int main() {
  QTemporaryDir Dir;
  if (!Dir.isValid())
    return 1;
  const QString PlainPath = Dir.filePath(QStringLiteral("plain.cfg"));

  TSettings Defaults(Dir.filePath(QStringLiteral("default.cfg")));
  Measure("default", Defaults, PlainPath, 500);

  TSettings Many(Dir.filePath(QStringLiteral("many.cfg")));
  QStringList Categories;
  for (int Index = 0; Index < 200; ++Index)
    Categories += QStringLiteral("Category %1 of the user's").arg(Index);
  Many.SetCategories(Categories);
  Many.SetWindowsBk(QStringLiteral("/home/ann/Pictures/") + QString(120, u'w') +
                    QStringLiteral(".jpg"));
  Measure("200 categories", Many, PlainPath, 500);
  return 0;
}
