#include "app/CommandLine.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <exception>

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

namespace {

// Converted and written piece by piece, so that a long list's answer is never held a second
// time; a piece never ends between the two halves of a surrogate pair.
void PrintText(QStringView Text, FILE* Stream) {
  constexpr qsizetype PieceLength = 16 << 10;
  while (!Text.isEmpty()) {
    qsizetype Length = std::min(PieceLength, Text.size());
    if (Length < Text.size() && Text.at(Length - 1).isHighSurrogate())
      ++Length;
    const QByteArray Piece = Text.first(Length).toLocal8Bit();
    std::fwrite(Piece.constData(), 1, size_t(Piece.size()), Stream);
    Text = Text.sliced(Length);
  }
}

}  // namespace

// The terminal takes UTF-8 here, as toLocal8Bit gives it.
void PrintOutput(QByteArrayView Utf8) {
  std::fwrite(Utf8.constData(), 1, size_t(Utf8.size()), stdout);
}

int PrintAnswer(const TCommandAnswer& Answer) {
  PrintText(Answer.Output, stdout);
  PrintText(Answer.Error, stderr);
  return Answer.Status;
}

int RunCaught(const std::function<int()>& Command) {
  try {
    return Command();
  } catch (const std::exception& Failure) {
    PrintError(QString::fromUtf8(Failure.what()));
  } catch (...) {
    PrintError(QCoreApplication::applicationName() + QStringLiteral(": an unknown failure"));
  }
  return 1;
}
