#include "platform/FehBg.h"

#include <QFileInfo>
#include <algorithm>
#include <array>

namespace {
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

// Reads one feh command; false when it sets no background.
bool ReadFehCommand(const QStringList& Words, TFehBg& FehBg) {
  bool HasMode = false;
  for (qsizetype I = 1; I < Words.size(); ++I) {
    const QString& Word = Words[I];
    const auto Mode = std::find_if(FehModes.begin(), FehModes.end(),
                                   [&](const TFehMode& M) { return Word == M.Option; });
    if (Mode != FehModes.end()) {
      FehBg.Style = Mode->Style;
      HasMode = true;
    } else if (TakesValue(Word) && I + 1 < Words.size()) {
      if (Word == u"--image-bg")
        FehBg.ImageBg = Words[I + 1];
      ++I;
    } else if (!Word.startsWith(u'-')) {
      FehBg.Files << Word;
    }
  }
  return HasMode && !FehBg.Files.isEmpty();
}
}  // namespace

QStringList SplitShellWords(const QString& Line, bool& Ok) {
  QStringList Words;
  QString Word;
  bool InWord = false;
  Ok = true;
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
    } else if (C == u'#' && !InWord) {
      break;
    } else if (EndsCommand(C)) {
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
  for (const QString& File : FehBg.Files)
    Line += u' ' + ShellQuoted(File);
  // feh ends its line with a space too; keeping its exact form keeps diffs against feh quiet.
  return QStringLiteral("#!/bin/sh\n%1 \n").arg(Line).toUtf8();
}
