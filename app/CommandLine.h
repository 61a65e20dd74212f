#pragma once

#include <QByteArrayView>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <functional>

#include "platform/CommandAnswer.h"

// What the two parts of the tasklume executable share: its own part, which answers the command
// line on Qt Core alone, and the program module it loads to show windows (ProgramModule.h).

// Rendezvous names: the socket's from the main window's caption, the lock's from the mutex.
inline const QString SocketName = QStringLiteral("A85577AD-41CD-4254-9492-4CBF7329CF58");
inline const QString LockName = QStringLiteral("456A8D99-B39C-4D28-9409-6FC3DE1E23BE");

// The program's options and its parser, which reads them; a command's own options follow the
// command's name and are left to the command.
struct TCommandLine {
  TCommandLine();
  QCommandLineOption Quit{QStringLiteral("quit"),
                          QStringLiteral("End the running Tasklume as its Exit command does.")};
  QCommandLineParser Parser;
};

void PrintError(const QString& Text);
// An option the program does not know: the status that tells a script it was called wrongly.
int RejectArguments(const QCommandLineParser& Parser);
// Writes UTF-8 text to standard output as it comes.
void PrintOutput(QByteArrayView Utf8);
// Writes the answer to standard output and standard error; its status is the exit status.
int PrintAnswer(const TCommandAnswer& Answer);
// Runs Command and gives back its status; a failure nothing below caught is told on standard
// error with status 1, as the program's own last catch does, and never aborts the process.
int RunCaught(const std::function<int()>& Command);
