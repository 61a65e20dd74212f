#include "platform/FehBg.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <optional>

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

bool EndsCommand(QChar C) {
  return C == u';' || C == u'&' || C == u'|' || C == u'<' || C == u'>' || C == u'\n';
}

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

QStringList SplitShellWords(const QString& Line, bool& Ok, qsizetype* End) {
  QStringList Words;
  QString Word;
  bool InWord = false;
  Ok = true;
  if (End)
    *End = Line.size();
  for (qsizetype I = 0; I < Line.size(); ++I) {
    const QChar C = Line[I];
    if (C == u'\'') {
      const qsizetype Close = Line.indexOf(u'\'', I + 1);
      if (Close < 0) {
        Ok = false;
        return {};
      }
      Word += Line.mid(I + 1, Close - I - 1);
      I = Close;
      InWord = true;
    } else if (C == u'"') {
      for (++I; I < Line.size() && Line[I] != u'"'; ++I) {
        // Inside double quotes a backslash escapes only these; $ and ` stay literal text.
        if (Line[I] == u'\\' && I + 1 < Line.size() && QStringView(u"$`\"\\").contains(Line[I + 1]))
          ++I;
        Word += Line[I];
      }
      if (I >= Line.size()) {
        Ok = false;
        return {};
      }
      InWord = true;
    } else if (C == u'\\' && I + 1 < Line.size()) {
      Word += Line[++I];
      InWord = true;
    } else if ((C == u'#' && !InWord) || EndsCommand(C)) {
      if (End)
        *End = I;
      break;
    } else if (C.isSpace()) {
      if (InWord)
        Words << Word;
      Word.clear();
      InWord = false;
    } else {
      Word += C;
      InWord = true;
    }
  }
  if (InWord)
    Words << Word;
  return Words;
}

QByteArray FehBgWithPicture(const QString& Script, const QString& File, bool WholeRoot) {
  QStringList Lines = Script.split(u'\n');
  for (QString& Line : Lines) {
    bool Ok = false;
    qsizetype End = 0;
    const QStringList Words = SplitShellWords(Line, Ok, &End);
    TFehBg FehBg;
    if (Ok && !Words.isEmpty() && IsFehCommand(Words.first()) && ReadFehCommand(Words, FehBg)) {
      Line = FehLineWithPicture(Words, File, WholeRoot) + Line.mid(End);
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
    bool Ok = false;
    qsizetype End = 0;
    QStringList Words = SplitShellWords(Lines[I], Ok, &End);
    TFehBg FehBg;
    if (!Ok || Words.isEmpty() || !IsFehCommand(Words.first()) || !ReadFehCommand(Words, FehBg))
      continue;
    if (File.isEmpty()) {
      Lines.removeAt(I);
    } else {
      Words.removeAll(NoXinerama);
      Lines[I] = FehLineWithPicture(Words, File, false) + Lines[I].mid(End);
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
    bool Ok = false;
    const QStringList Words = SplitShellWords(Line, Ok);
    TFehBg FehBg;
    if (Ok && !Words.isEmpty() && IsFehCommand(Words.first()) && ReadFehCommand(Words, FehBg))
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
