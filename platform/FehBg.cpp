#include "platform/FehBg.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <optional>

#include "platform/ShellWords.h"

namespace {
const QString NoXinerama = QStringLiteral("--no-xinerama");

struct TFehMode {
  QLatin1String Option;
  quint8 Style;
};

constexpr std::array<TFehMode, 5> FehModes{{
    {QLatin1String("--bg-center"), wsCenter},
    {QLatin1String("--bg-tile"), wsTile},
    {QLatin1String("--bg-scale"), wsStretch},
    {QLatin1String("--bg-max"), wsFit},
    {QLatin1String("--bg-fill"), wsFill},
}};

// feh options that take the next word as their value.
bool TakesValue(const QString& Option) {
  return Option == u"--image-bg" || Option == u"--xinerama-index" || Option == u"--geometry" ||
         Option == u"-g";
}

bool IsFehCommand(const QString& Word) { return QFileInfo(Word).fileName() == u"feh"; }

QString ShellQuoted(const QString& Word) {
  QString Quoted = Word;
  Quoted.replace(u'\'', QLatin1String("'\"'\"'"));
  return u'\'' + Quoted + u'\'';
}

enum class TWordKind { Command, Option, Value, File };

// What each word of a feh command is; Mode is set when a --bg-* option is among them.
QList<TWordKind> WordKinds(const QStringList& Words, std::optional<quint8>& Mode) {
  QList<TWordKind> Kinds{TWordKind::Command};
  for (qsizetype I = 1; I < Words.size(); ++I) {
    const QString& Word = Words[I];
    const auto Found = std::find_if(FehModes.begin(), FehModes.end(),
                                    [&](const TFehMode& M) { return Word == M.Option; });
    if (Found != FehModes.end())
      Mode = Found->Style;
    if (TakesValue(Word) && I + 1 < Words.size()) {
      Kinds << TWordKind::Option << TWordKind::Value;
      ++I;
    } else {
      Kinds << (Word.startsWith(u'-') ? TWordKind::Option : TWordKind::File);
    }
  }
  return Kinds;
}

// Reads one feh command; false when it sets no background.
bool ReadFehCommand(const QStringList& Words, TFehBg& FehBg) {
  std::optional<quint8> Mode;
  const QList<TWordKind> Kinds = WordKinds(Words, Mode);
  for (qsizetype I = 1; I < Words.size(); ++I) {
    if (Kinds[I] == TWordKind::File)
      FehBg.Files << Words[I];
    else if (Kinds[I] == TWordKind::Value && Words[I - 1] == u"--image-bg")
      FehBg.ImageBg = Words[I];
  }
  FehBg.WholeScreen = Words.contains(NoXinerama);
  if (Mode)
    FehBg.Style = *Mode;
  return Mode && !FehBg.Files.isEmpty();
}

// Whether Command is a complete feh command that sets a background, read into FehBg.
bool ReadsFehBackground(const TLineWords& Command, TFehBg& FehBg) {
  return Command.Closed && !Command.Words.isEmpty() && IsFehCommand(Command.Words.first()) &&
         ReadFehCommand(Command.Words, FehBg);
}

// A word as a shell reads it back: bare when it holds nothing the shell would take apart.
QString ShellWord(const QString& Word) {
  static const QRegularExpression Plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
  return Plain.match(Word).hasMatch() ? Word : ShellQuoted(Word);
}

// The feh command of Words with File as its first picture, written as feh writes it: pictures
// and the --image-bg colour quoted, --no-fehbg so that running it leaves the script alone.
// A picture of the whole root gets --no-xinerama, which lays it over all heads as one screen.
QString FehLineWithPicture(const QStringList& Words, const QString& File, bool WholeRoot) {
  std::optional<quint8> Mode;
  const QList<TWordKind> Kinds = WordKinds(Words, Mode);
  QString Line = ShellWord(Words.first());
  if (!Words.contains(u"--no-fehbg"))
    Line += QStringLiteral(" --no-fehbg");
  bool Replaced = false;
  for (qsizetype I = 1; I < Words.size(); ++I) {
    QString Word = Words[I];
    if (Kinds[I] == TWordKind::File && !Replaced) {
      if (WholeRoot && !Words.contains(NoXinerama))
        Line += u' ' + NoXinerama;
      Word = File;
      Replaced = true;
    }
    const bool Quoted = Kinds[I] == TWordKind::File ||
                        (Kinds[I] == TWordKind::Value && Words[I - 1] == u"--image-bg");
    Line += u' ' + (Quoted ? ShellQuoted(Word) : ShellWord(Word));
  }
  return Line + u' ';
}
}  // namespace

QByteArray FehBgWithPicture(const QString& Script, const QString& File, bool WholeRoot) {
  QStringList Lines = Script.split(u'\n');
  for (QString& Line : Lines) {
    const TLineWords Command = SplitWords(Line, TWordSyntax::PosixShell);
    TFehBg FehBg;
    if (ReadsFehBackground(Command, FehBg)) {
      Line = FehLineWithPicture(Command.Words, File, WholeRoot) + Line.mid(Command.End);
      return Lines.join(u'\n').toUtf8();
    }
  }
  TFehBg Own;
  Own.Files = QStringList{File};
  Own.WholeScreen = WholeRoot;
  if (Script.trimmed().isEmpty())
    return FehBgScript(Own);
  // No feh line to change: the user's lines run first, then ours sets the picture.
  const QByteArray Ours = FehBgScript(Own).mid(QByteArrayView("#!/bin/sh\n").size());
  return Script.toUtf8() + (Script.endsWith(u'\n') ? "" : "\n") + Ours;
}

QByteArray FehBgGivenBack(const QString& Script, const QString& File) {
  QStringList Lines = Script.split(u'\n');
  for (qsizetype I = 0; I < Lines.size(); ++I) {
    TLineWords Command = SplitWords(Lines[I], TWordSyntax::PosixShell);
    TFehBg FehBg;
    if (!ReadsFehBackground(Command, FehBg))
      continue;
    if (File.isEmpty()) {
      Lines.removeAt(I);
    } else {
      Command.Words.removeAll(NoXinerama);
      Lines[I] = FehLineWithPicture(Command.Words, File, false) + Lines[I].mid(Command.End);
    }
    break;
  }
  const QString GivenBack = Lines.join(u'\n');
  if (GivenBack.trimmed().isEmpty() || GivenBack.trimmed() == u"#!/bin/sh")
    return {};
  return GivenBack.toUtf8();
}

TFehBg ParseFehBg(const QString& Script) {
  const QStringList Lines = Script.split(u'\n');
  for (const QString& Line : Lines) {
    TFehBg FehBg;
    if (ReadsFehBackground(SplitWords(Line, TWordSyntax::PosixShell), FehBg))
      return FehBg;
  }
  return {};
}

QByteArray FehBgScript(const TFehBg& FehBg) {
  const auto Mode = std::find_if(FehModes.begin(), FehModes.end(),
                                 [&](const TFehMode& M) { return M.Style == FehBg.Style; });
  QString Line = QStringLiteral("feh --no-fehbg ") +
                 (Mode != FehModes.end() ? Mode->Option : QLatin1String("--bg-scale"));
  if (!FehBg.ImageBg.isEmpty())
    Line += QStringLiteral(" --image-bg ") + ShellQuoted(FehBg.ImageBg);
  if (FehBg.WholeScreen)
    Line += u' ' + NoXinerama;
  for (const QString& File : FehBg.Files)
    Line += u' ' + ShellQuoted(File);
  // feh ends its line with a space too; keeping its exact form keeps diffs against feh quiet.
  return QStringLiteral("#!/bin/sh\n%1 \n").arg(Line).toUtf8();
}
