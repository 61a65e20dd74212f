#include "app/CommandLine.h"

#include <QCoreApplication>
#include <cstdio>

TCommandLine::TCommandLine() {
  Parser.setApplicationDescription(
      QStringLiteral("Tasklume keeps your to-do list on the desktop."));
  Parser.addHelpOption();
  Parser.addVersionOption();
  Parser.addOption(Quit);
  Parser.addPositionalArgument(
      QStringLiteral("command"),
      QStringLiteral("A command on the list, answered by the running Tasklume or, when none runs, "
                     "worked on the files: add, list, done, undone, remove or show. "
                     "\"tasklume COMMAND --help\" tells more."),
      QStringLiteral("[command]"));
  // What follows the command's name are the command's own options.
  Parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
}

void PrintError(const QString& Text) { std::fputs(qPrintable(Text + QLatin1Char('\n')), stderr); }

int RejectArguments(const QCommandLineParser& Parser) {
  PrintError(QCoreApplication::applicationName() + QStringLiteral(": ") + Parser.errorText());
  return 2;
}

int PrintAnswer(const TCommandAnswer& Answer) {
  const QByteArray Output = Answer.Output.toLocal8Bit();
  std::fwrite(Output.constData(), 1, size_t(Output.size()), stdout);
  std::fputs(Answer.Error.toLocal8Bit().constData(), stderr);
  return Answer.Status;
}
