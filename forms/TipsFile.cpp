#include "forms/TipsFile.h"

#include <QFile>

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
