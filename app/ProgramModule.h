#pragma once

// The program with its windows lives in a module that the tasklume executable loads only to
// start it or to open a window: a command on the list then never pays for loading the libraries
// of the display, the widgets and the desktop.

// Runs the program on argc and argv; OpenManage: it was started to open the Manage window
// ("tasklume show"). Returns the exit status.
extern "C" int TasklumeRunProgram(int argc, char* argv[], bool OpenManage);
using TRunProgram = int(int argc, char* argv[], bool OpenManage);

// "tasklume restore-wallpaper" with no instance running: gives the desktop the user's own
// wallpaper back from this process, which needs the desktop session. Returns the exit status.
extern "C" int TasklumeRestoreWallpaper(int argc, char* argv[]);
using TRestoreWallpaper = int(int argc, char* argv[]);
