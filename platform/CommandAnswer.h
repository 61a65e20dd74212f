#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// What a command on the list comes back with, wherever it was given: the command line, a later
// start of the program or the session bus.
struct TCommandAnswer {
  enum TStatus { Done = 0, Refused = 1, UsageError = 2 };
  int Status = Done;
  QString Output;  // for standard output, whole lines
  QString Error;   // for standard error, whole lines
};

// Runs a command given as its words: the command's name, then its options and arguments.
using TCommandHandler = std::function<TCommandAnswer(const QStringList& Arguments)>;
