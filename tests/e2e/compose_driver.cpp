// Composes the desktop the way the main program does, for a list given on the command line:
// compose_driver USERDIR FIRSTCOUNT SECONDCOUNT. It composes with FIRSTCOUNT items, says
// "composed", waits for a line on its input, then composes again with SECONDCOUNT items.
#include <QGuiApplication>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

#include "common/DesktopPicture.h"
#include "common/Globals.h"

namespace {
void FillList(int Count) {
  ToDoList->ClearItems();
  for (int I = 1; I <= Count; ++I) {
    auto* Item = new TToDoItem;
    Item->Description = QStringLiteral("Item %1").arg(I);
    Item->Created = LastDay;
    ToDoList->Add(Item);
  }
}

void ComposeWith(int Count) {
  FillList(Count);
  ComposeDesktop();
  std::printf("composed\n");
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  QGuiApplication App(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s USERDIR FIRSTCOUNT SECONDCOUNT\n", argv[0]);
    return 2;
  }
  AppDir = QCoreApplication::applicationDirPath() + u'/';
  UserDir = QString::fromLocal8Bit(argv[1]) + u'/';
  LastDay = 45000;
  Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
  ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
  // Opaque, white and at a known place, so the test can find the panel's pixels.
  Settings->SetDisplayList(true);
  Settings->SetTransparency(100);
  Settings->SetBkColor(0x00FFFFFF);
  Settings->SetX(0.1);
  Settings->SetY(0.1);
  int Result = 0;
  try {
    ComposeWith(std::atoi(argv[2]));
    std::string Line;
    std::getline(std::cin, Line);
    ComposeWith(std::atoi(argv[3]));
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "%s\n", Error.what());
    Result = 1;
  }
  ToDoList->ClearItems();
  return Result;
}
