#include "sync/SyncSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/AtomicFile.h"

namespace {

// An address typed with a user and password in it keeps neither.
QUrl WithoutCredentials(const QUrl& Address) { return Address.adjusted(QUrl::RemoveUserInfo); }

bool IsServerAddress(const QUrl& Address) {
  return Address.isValid() && (Address.scheme() == u"https" || Address.scheme() == u"http") &&
         !Address.host().isEmpty();
}

}  // namespace

QString TSyncSettings::FileName(const QString& Folder) {
  return QDir(Folder).filePath(QStringLiteral("account.json"));
}

TSyncSettings TSyncSettings::Load(const QString& Folder, QString& Error) {
  Error.clear();
  TSyncSettings Settings;
  QFile File(FileName(Folder));
  if (!File.exists())
    return Settings;
  if (!File.open(QIODevice::ReadOnly)) {
    Error = QStringLiteral("The sync settings in %1 could not be read: %2")
                .arg(File.fileName(), File.errorString());
    return Settings;
  }
  QJsonParseError Parse;
  const QJsonDocument Document = QJsonDocument::fromJson(File.readAll(), &Parse);
  if (!Document.isObject()) {
    Error = QStringLiteral(
                "The sync settings in %1 are damaged (%2); sync is off until they are "
                "set up again.")
                .arg(File.fileName(), Parse.errorString());
    return Settings;
  }
  const QJsonObject Object = Document.object();
  const QUrl Calendar = WithoutCredentials(QUrl(Object.value(u"calendar").toString()));
  if (!IsServerAddress(Calendar)) {
    Error = QStringLiteral(
                "The sync settings in %1 name no server address; sync is off until "
                "they are set up again.")
                .arg(File.fileName());
    return Settings;
  }
  Settings.Calendar = Calendar;
  Settings.User = Object.value(u"user").toString();
  const int Interval = Object.value(u"interval-minutes").toInt(DefaultIntervalMinutes);
  if (Interval >= 1 && Interval <= MostIntervalMinutes)
    Settings.IntervalMinutes = Interval;
  else
    Error = QStringLiteral("The sync interval in %1 is not 1 to %2 minutes; it is %3 minutes.")
                .arg(File.fileName())
                .arg(MostIntervalMinutes)
                .arg(DefaultIntervalMinutes);
  return Settings;
}

bool TSyncSettings::Save(const QString& Folder, QString& Error) const {
  const QJsonObject Object{{u"calendar"_qs, WithoutCredentials(Calendar).toString()},
                           {u"user"_qs, User},
                           {u"interval-minutes"_qs, IntervalMinutes}};
  if (!QDir().mkpath(Folder)) {
    Error = QStringLiteral("The folder %1 could not be made.").arg(Folder);
    return false;
  }
  QString ErrorText;
  if (WriteFileAtomically(FileName(Folder), QJsonDocument(Object).toJson(), ErrorText))
    return true;
  Error =
      QStringLiteral("The sync settings were not saved to %1: %2").arg(FileName(Folder), ErrorText);
  return false;
}
