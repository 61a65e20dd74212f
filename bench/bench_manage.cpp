// Times the Manage window's sort by each column at 1,000, 10,000 and 100,000 items beside the
// plain selection sort whose order it keeps, opening the window and Add at 100,000 items
// beside the same at 10 items, and deleting every other row of a long list beside one plain
// pass over its pointers.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

#include "common/Globals.h"
#include "forms/Form_Item.h"
#include "forms/Form_ToDo.h"
#include "forms/ToDoListModel.h"
#include "forms/ToDoSort.h"
#include "support/ReferenceSelectionSort.h"
#include "support/WindowsValuesDesktop.h"

namespace {

constexpr int Today = 45000;
const char* const ColumnNames[ClmCount] = {"Description", "Category",  "Created",  "Edited",
                                           "Deadline",    "Days left", "Highlight"};

// Random items with few distinct values per column, so that equal keys abound.
void FillList(int Count) {
  ToDoList->ClearItems();
  QRandomGenerator Random{quint32(Count)};
  const auto Pick = [&Random](int Values) { return int(Random.bounded(Values)); };
  for (int Index = 0; Index < Count; ++Index) {
    auto* Item = new TToDoItem;
    Item->Description = QStringLiteral("Task %1 of the week").arg(Pick(Count / 4 + 1));
    Item->Category = Pick(5) == 0 ? QString() : QStringLiteral("Category %1").arg(Pick(8));
    Item->Created = Today - Pick(300);
    Item->Edited = Pick(3) == 0 ? -1 : Today - Pick(100);
    Item->Deadline = Pick(4) == 0 ? -1 : Today + Pick(60) - 20;
    Item->Highlight = Pick(2) == 0;
    ToDoList->Add(Item);
  }
}

// The best of several runs on a freshly filled list: the first runs after a large list was freed
// pay for the allocator, not for the sort.
double BestPerItem(int Count, const std::function<void()>& Work) {
  double Best = 1e300;
  for (int Run = 0; Run < 5; ++Run) {
    FillList(Count);
    QElapsedTimer Timer;
    Timer.start();
    Work();
    Best = std::min(Best, double(Timer.nsecsElapsed()) / Count);
  }
  return Best;
}

double Milliseconds(const std::function<void()>& Work) {
  QElapsedTimer Timer;
  Timer.start();
  Work();
  return double(Timer.nsecsElapsed()) / 1e6;
}

void BenchSorting() {
  std::printf("Sorting (ascending; ns per item; the reference is the plain selection sort)\n");
  std::printf("%-12s %12s %12s %12s %10s %14s %14s\n", "column", "1,000", "10,000", "100,000",
              "100k/10k", "ref 1,000", "ref 10,000");
  bool AllWithin = true;
  for (int Column = 0; Column < ClmCount; ++Column) {
    double PerItem[3] = {};
    double Reference[2] = {};
    const int Sizes[3] = {1000, 10000, 100000};
    for (int Size = 0; Size < 3; ++Size) {
      PerItem[Size] = BestPerItem(Sizes[Size],
                                  [Column] { SortToDoList(*ToDoList, TToDoColumn(Column), true); });
      if (Size < 2) {
        Reference[Size] = BestPerItem(Sizes[Size], [Column] {
          QList<qint64> Keys = SortKeys(*ToDoList, TToDoColumn(Column));
          ReferenceSelectionSort(Keys, true);
        });
      }
    }
    // 1,000 items sort too quickly to time steadily: the growth is measured from 10,000.
    const double Growth = PerItem[2] / PerItem[1];
    AllWithin = AllWithin && Growth <= 3;
    std::printf("%-12s %12.0f %12.0f %12.0f %9.2fx %14.0f %14.0f\n", ColumnNames[Column],
                PerItem[0], PerItem[1], PerItem[2], Growth, Reference[0], Reference[1]);
  }
  std::printf("time per item at 100,000 within 3x that at 10,000: %s\n\n",
              AllWithin ? "yes" : "NO");
}

// Opens the window on Count items and adds one through the editor answered with OK; the times
// cover the window's own work, not the dialog waiting for its answer.
void BenchWindow(int Count, double& Open, double& Add) {
  FillList(Count);
  TFrmToDo* Form = nullptr;
  Open = Milliseconds([&Form] {
    Form = new TFrmToDo;
    Form->show();
    QCoreApplication::processEvents();
  });
  QTimer::singleShot(0, qApp, [] {
    if (auto* Editor = qobject_cast<TFrmItem*>(QApplication::activeModalWidget()))
      Editor->BitBtnOK->click();
  });
  Add = Milliseconds([Form] {
    Form->SpdBtnAdd->click();
    QCoreApplication::processEvents();
  });
  delete Form;
}

// Deletes every other row of Count rows shown in the window, the selection's worst case, as the
// Delete command does once confirmed.
double DeleteEveryOtherRow(int Count) {
  FillList(Count);
  TFrmToDo Form;
  Form.show();
  QCoreApplication::processEvents();
  QList<int> Rows;
  for (int Row = 0; Row < Count; Row += 2)
    Rows.append(Row);
  return Milliseconds([&Form, &Rows] {
    qDeleteAll(Form.LVModel->TakeRows(Rows));
    QCoreApplication::processEvents();
  });
}

// What no delete can beat: one pass that keeps every other pointer of the list, at its best of
// a few runs.
double KeepEveryOtherPointer(int Count) {
  FillList(Count);
  double Best = 1e300;
  for (int Run = 0; Run < 3; ++Run)
    Best = std::min(Best, Milliseconds([Count] {
                      QList<TToDoItem*> Kept;
                      Kept.reserve(Count / 2);
                      for (int Row = 1; Row < Count; Row += 2)
                        Kept.append(ToDoList->Item(Row));
                    }));
  return Best;
}

void BenchDelete() {
  std::printf("Delete every other row (ms)   rows deleted   window   floor (one pass)\n");
  for (const int Count : {10000, 40000})
    std::printf("%15d rows %17d %8.1f %18.2f\n", Count, Count / 2, DeleteEveryOtherRow(Count),
                KeepEveryOtherPointer(Count));
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  QTemporaryDir Dir;
  QStandardPaths::setTestModeEnabled(true);
  AppDir = Dir.path() + QLatin1Char('/');
  UserDir = AppDir;
  LastDay = Today;
  Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
  ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
  SetDesktopBackend(std::make_unique<TWindowsValuesDesktop>());

  BenchSorting();

  double SmallOpen = 0, SmallAdd = 0, LargeOpen = 0, LargeAdd = 0;
  BenchWindow(10, SmallOpen, SmallAdd);  // the first window also loads fonts and styles
  BenchWindow(10, SmallOpen, SmallAdd);
  BenchWindow(100000, LargeOpen, LargeAdd);
  std::printf("Window (ms)       10 items   100,000 items\n");
  std::printf("open          %10.1f %15.1f\n", SmallOpen, LargeOpen);
  std::printf("Add           %10.1f %15.1f\n\n", SmallAdd, LargeAdd);
  BenchDelete();

  ToDoList->ClearItems();
  ToDoList.reset();
  Settings.reset();
  return 0;
}
