#include "forms/TipsFile.h"

#include <QFile>

namespace {

int StepTip(int Index, qsizetype Count) {
  const int Next = int(quint32(Index) + 1u);
  return Next > Count - 1 ? 0 : Next;
}

bool SpeaksOfTheTray(const QStringList& Lines, int Index) {
  return Index >= 0 && Index < Lines.size() &&
         Lines.at(Index).contains(QLatin1String("tray"), Qt::CaseInsensitive);
}

}  // namespace

std::optional<QStringList> ReadTipLines(const QString& Path) {
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly))
    return std::nullopt;
  const QString Text = QString::fromUtf8(File.readAll());
  QStringList Lines;
  qsizetype Start = 0;
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const QChar C = Text.at(I);
    if (C != QLatin1Char('\r') && C != QLatin1Char('\n'))
      continue;
    Lines.append(Text.mid(Start, I - Start));
    if (C == QLatin1Char('\r') && I + 1 < Text.size() && Text.at(I + 1) == QLatin1Char('\n'))
      ++I;
    Start = I + 1;
  }
  if (Start < Text.size())
    Lines.append(Text.mid(Start));
  return Lines;
}

int NextTipIndex(const QStringList& Lines, int Index, bool TrayOffersMenu) {
  int Next = StepTip(Index, Lines.size());
  for (qsizetype Tried = 1; !TrayOffersMenu && Tried < Lines.size() && SpeaksOfTheTray(Lines, Next);
       ++Tried)
    Next = StepTip(Next, Lines.size());
  return Next;
}
