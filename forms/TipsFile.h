#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The lines of a tips file; none when it cannot be read. A line ends at CR, LF or CR LF, and a
// line end at the very end starts no further line.
std::optional<QStringList> ReadTipLines(const QString& Path);

// The tip after the one at Index, as Next Tip steps: as a 32-bit integer, back to the first after
// the last. Where the tray offers no menu the tips about the tray are passed over, unless every
// tip is one. An Index that names no line may give one that names none either.
int NextTipIndex(const QStringList& Lines, int Index, bool TrayOffersMenu);
