#pragma once

#include <QString>

// Start-up paths and today (StartUp.cpp).

double CurrentDate();
QString UserFolderName();
// Beside the program when no other user can write there, else the XDG data home.
QString UserDirFor(const QString& ApplicationDir);
// Copies the list and settings left beside the program into Dir, never over data Dir holds;
// true when any came over.
bool AdoptDataBesideProgram(const QString& ApplicationDir, const QString& Dir);
// Today, AppDir and UserDir, with the data left beside the program taken over; true when any
// came over.
bool FindUserData();
// The same, and the tour on the first start: true when this start moved the user's data from
// beside the program to UserDir.
bool StartUp();
void StartTour();     // the Getting Started Tour beside the program, not waited for
void WriteAutoRun();  // the log-on start entry, after IsAutoRunOn()
// Whether the program starts at log-on: Settings->AutoRun(), but for a copy run from its build
// folder only once its user turned it on in the Settings window (a record beside pref.cfg).
bool IsAutoRunOn();
// The user's choice in the Settings window, with the log-on start entry written to follow it;
// throws std::runtime_error when the entry or a build copy's record cannot be written.
void ChooseAutoRun(bool On);
