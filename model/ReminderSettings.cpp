#include "model/ReminderSettings.h"

#include <QSettings>
#include <stdexcept>

#include "model/AtomicFile.h"
#include "model/FileReading.h"

namespace {

const QString EnabledKey = QStringLiteral("Reminders/Enabled");
const QString TimeOfDayKey = QStringLiteral("Reminders/TimeOfDay");
const QString TimeFormat = QStringLiteral("HH:mm");

}  // namespace

QString TReminderSettings::ReadProblem(const QString& Path) {
  QByteArray Content;
  QString ErrorText;
  return ReadSmallFile(Path, MaxFileSize, Content, &ErrorText) == TSmallFileRead::Failed
             ? ErrorText
             : QString();
}

bool TReminderSettings::PrepareForWriting(const QString& Path) {
  QByteArray Content;
  if (ReadSmallFile(Path, MaxFileSize, Content) == TSmallFileRead::Failed)
    return false;
  QString Ignored;
  // Left as it is when that fails: only another program's letters could suffer.
  if (TextEncodingOf(Content) != TTextEncoding::Utf8)
    WriteFileAtomically(Path, DecodeText(Content).toUtf8(), Ignored);
  return true;
}

TReminderSettings TReminderSettings::Load(const QString& Path) {
  TReminderSettings Loaded;
  if (!ReadProblem(Path).isEmpty())
    return Loaded;
  const QSettings File(Path, QSettings::IniFormat);
  Loaded.Enabled = File.value(EnabledKey, DefaultEnabled).toBool();
  const QTime Time = QTime::fromString(File.value(TimeOfDayKey).toString(), TimeFormat);
  if (Time.isValid())
    Loaded.TimeOfDay = Time;
  return Loaded;
}

void TReminderSettings::Save(const QString& Path) const {
  if (const QString Problem = ReadProblem(Path); !Problem.isEmpty())
    throw std::runtime_error(QStringLiteral("The reminder settings were not saved: %1 could not be "
                                            "read (%2), and saving would lose what it holds.")
                                 .arg(Path, Problem)
                                 .toStdString());
  PrepareForWriting(Path);
  QSettings File(Path, QSettings::IniFormat);
  File.setValue(EnabledKey, Enabled);
  File.setValue(TimeOfDayKey, TimeOfDay.toString(TimeFormat));
  // QSettings writes through a temporary file that replaces the old one whole.
  File.sync();
  if (File.status() != QSettings::NoError)
    throw std::runtime_error(QStringLiteral("Unable to write to %1").arg(Path).toStdString());
}
