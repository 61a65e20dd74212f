// Stands in for a desktop's command-line tool (pcmanfm, pcmanfm-qt, swaybg) where the desktop
// itself cannot run: appends its name and arguments to $FAKE_TOOL_LOG, one a line, and then a
// line "--end--"; prints $FAKE_TOOL_OUTPUT, prints $FAKE_TOOL_ERROR and exits with
// $FAKE_TOOL_EXIT; hangs with $FAKE_TOOL_HANG.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  if (const char* Log = std::getenv("FAKE_TOOL_LOG")) {
    std::ofstream File(Log, std::ios::app);
    for (int I = 0; I < argc; ++I)
      File << argv[I] << '\n';
    File << "--end--\n";
  }
  if (std::getenv("FAKE_TOOL_HANG"))
    for (;;)
      pause();
  if (const char* Output = std::getenv("FAKE_TOOL_OUTPUT"))
    std::cout << Output << '\n';
  if (const char* Error = std::getenv("FAKE_TOOL_ERROR"))
    std::cerr << Error << '\n';
  const char* Exit = std::getenv("FAKE_TOOL_EXIT");
  return Exit ? std::atoi(Exit) : 0;
}
