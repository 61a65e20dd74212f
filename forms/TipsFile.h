#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The lines of a tips file; none when it cannot be read. A line ends at CR, LF or CR LF, and a
// line end at the very end starts no further line.
std::optional<QStringList> ReadTipLines(const QString& Path);
