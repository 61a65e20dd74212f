// Export and import through the real wizards, per item from 1,000 to 100,000 items, beside a
// plain write of the same bytes.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "BenchItems.h"
#include "common/Globals.h"
#include "forms/Form_Export.h"
#include "forms/Form_Import.h"

namespace {

void Fill(int Items) {
  ToDoList->ClearItems();
  AddTypicalItems(*ToDoList, Items);
}

template <class TWizard, class F>
double OneWizardRun(QRadioButton* TWizard::*Choice, const QString& Path, F&& Before) {
  TWizard Wizard;
  Wizard.show();
  (Wizard.*Choice)->click();
  Wizard.BitBtnNext->click();
  Wizard.LblEdtPath->setText(Path);
  Before();
  QElapsedTimer Timer;
  Timer.start();
  Wizard.BitBtnNext->click();
  return double(Timer.nsecsElapsed()) / 1e6;
}

// The better of a cold and a warm run: the first wizard also pays for fonts and styles.
template <class TWizard, class F>
double WizardMilliseconds(QRadioButton* TWizard::*Choice, const QString& Path, F&& Before) {
  const double Cold = OneWizardRun(Choice, Path, Before);
  return std::min(Cold, OneWizardRun(Choice, Path, Before));
}

double PlainWriteMilliseconds(const QString& Path) {
  QFile In(Path);
  In.open(QIODevice::ReadOnly);
  const QByteArray Bytes = In.readAll();
  QElapsedTimer Timer;
  Timer.start();
  QFile Out(Path + QStringLiteral(".plain"));
  Out.open(QIODevice::WriteOnly);
  Out.write(Bytes);
  Out.close();
  return double(Timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  QTemporaryDir Dir;
  UserDir = Dir.path() + QLatin1Char('/');
  LastDay = 45200;
  Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
  ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
  const int Sizes[] = {1000, 10000, 100000};
  struct TCase {
    const char* Name;
    QRadioButton* TFrmExport::*Choice;
    const char* File;
  };
  const TCase Exports[] = {{"export bitmap", &TFrmExport::RdBmp, "x.bmp"},
                           {"export text", &TFrmExport::RdTxt, "x.txt"},
                           {"export backup", &TFrmExport::RdFormat, "x.tlm"}};
  std::printf("us per item; the last column is 100,000 items over 1,000 (flat is 1.0)\n");
  std::printf("%-16s %10s %10s %10s %8s   plain write of the same file at 100,000\n", "", "1,000",
              "10,000", "100,000", "growth");
  for (const TCase& Case : Exports) {
    double PerItem[3] = {};
    double Plain = 0;
    for (int Size = 0; Size < 3; ++Size) {
      // A panel of 100,000 items is taller than any picture can be; the wizard says so.
      if (Case.Choice == &TFrmExport::RdBmp && Sizes[Size] > 10000)
        continue;
      Fill(Sizes[Size]);
      const QString Path = Dir.filePath(QLatin1String(Case.File));
      PerItem[Size] = WizardMilliseconds(Case.Choice, Path, [] {}) * 1000 / Sizes[Size];
      Plain = PlainWriteMilliseconds(Path) * 1000 / Sizes[Size];
    }
    const int Last = PerItem[2] > 0 ? 2 : 1;
    const QByteArray Largest = PerItem[2] > 0 ? QByteArray::number(PerItem[2], 'f', 2) : "n/a";
    std::printf("%-16s %10.2f %10.2f %10s %7.2fx   %.2f us/item\n", Case.Name, PerItem[0],
                PerItem[1], Largest.constData(), PerItem[Last] / PerItem[0], Plain);
  }
  for (QRadioButton* TFrmImport::*Choice : {&TFrmImport::RdEnd, &TFrmImport::RdBeginning}) {
    double PerItem[3] = {};
    for (int Size = 0; Size < 3; ++Size) {
      Fill(Sizes[Size]);
      const QString Path = Dir.filePath(QStringLiteral("in.tlm"));
      ToDoList->SaveToFile(Path);
      PerItem[Size] =
          WizardMilliseconds(Choice, Path,
                             [&Path] { ToDoList->LoadFromFile(Path + QStringLiteral(".none")); }) *
          1000 / Sizes[Size];
    }
    std::printf("%-16s %10.2f %10.2f %10.2f %7.2fx\n",
                Choice == &TFrmImport::RdEnd ? "import append" : "import insert", PerItem[0],
                PerItem[1], PerItem[2], PerItem[2] / PerItem[0]);
  }
  ToDoList->ClearItems();
}
