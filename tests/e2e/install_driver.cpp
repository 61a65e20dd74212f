// Installs one picture through the X11 desktop backend and ends, as a short-lived program does.
#include <QCoreApplication>
#include <cstdio>
#include <stdexcept>

#include "platform/X11Desktop.h"

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PICTURE\n", argv[0]);
    return 2;
  }
  TX11Desktop Desktop;
  try {
    Desktop.InstallWallpaper(QString::fromLocal8Bit(argv[1]), false);
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "%s\n", Error.what());
    return 1;
  }
  return 0;
}
