#include "common/Common.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "platform/AutoRun.h"
#include "platform/LoginName.h"

namespace {

// Its absence makes a start the first one, which introduces the program with the tour.
const QString FirstStartRecord = QStringLiteral("started.flag");

bool IsUsableFolder(const QString& Path) {
  return QDir().mkpath(Path) && QFileInfo(Path).isWritable();
}

void StartTourOnFirstStart() {
  if (QFile::exists(UserDir + FirstStartRecord))
    return;
  StartTour();
  QFile Record(UserDir + FirstStartRecord);
  if (Record.open(QIODevice::WriteOnly))
    Record.write("1\n");
}

}  // namespace

void StartTour() { QProcess::startDetached(AppDir + QStringLiteral("tour"), {}, AppDir); }

void WriteAutoRun() { SetAutoRunEntry(Settings->AutoRun(), QCoreApplication::applicationFilePath()); }

double CurrentDate() { return double(DayZero.daysTo(QDate::currentDate())); }

QString UserFolderName() {
  const QString Name = LoginName();
  return (Name.isEmpty() ? QStringLiteral("Default User") : Name) + QLatin1Char('/');
}

QString UserDirFor(const QString& ApplicationDir) {
  const QString BesideProgram = ApplicationDir + UserFolderName();
  if (IsUsableFolder(BesideProgram))
    return BesideProgram;
  // A system-wide install cannot write beside itself; the user's data still needs a home.
  const QString PerUser = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/tasklume/") + UserFolderName();
  return IsUsableFolder(PerUser) ? PerUser : BesideProgram;
}

void StartUp() {
  LastDay = qint32(CurrentDate());
  const QString ApplicationDir = QCoreApplication::applicationDirPath();
  if (!ApplicationDir.isEmpty()) {
    AppDir = ApplicationDir + QLatin1Char('/');
    QDir::setCurrent(AppDir);
  }
  UserDir = UserDirFor(AppDir);
  StartTourOnFirstStart();
}
