#include "model/ReminderSettings.h"

#include <QSettings>
#include <stdexcept>

namespace {

const QString EnabledKey = QStringLiteral("Reminders/Enabled");
const QString TimeOfDayKey = QStringLiteral("Reminders/TimeOfDay");
const QString TimeFormat = QStringLiteral("HH:mm");

}  // namespace

TReminderSettings TReminderSettings::Load(const QString& Path) {
  const QSettings File(Path, QSettings::IniFormat);
  TReminderSettings Loaded;
  Loaded.Enabled = File.value(EnabledKey, DefaultEnabled).toBool();
  const QTime Time = QTime::fromString(File.value(TimeOfDayKey).toString(), TimeFormat);
  if (Time.isValid())
    Loaded.TimeOfDay = Time;
  return Loaded;
}

void TReminderSettings::Save(const QString& Path) const {
  QSettings File(Path, QSettings::IniFormat);
  File.setValue(EnabledKey, Enabled);
  File.setValue(TimeOfDayKey, TimeOfDay.toString(TimeFormat));
  // QSettings writes through a temporary file that replaces the old one whole.
  File.sync();
  if (File.status() != QSettings::NoError)
    throw std::runtime_error(QStringLiteral("Unable to write to %1").arg(Path).toStdString());
}
