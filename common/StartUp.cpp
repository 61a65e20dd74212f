#include "common/StartUp.h"
#include "common/Globals.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <stdexcept>

#include "model/AtomicFile.h"
#include "platform/AutoRun.h"
#include "platform/LoginName.h"
#include "platform/UserOnlyFolder.h"

namespace {

// Its absence makes a start the first one, which introduces the program with the tour.
const QString FirstStartRecord = QStringLiteral("started.flag");

// Beside the executable, the user's wish to keep the data beside the program (a copy carried on
// a stick); otherwise a new data folder is the per-user one, which outlives the program's.
const QString PortableRecord = QStringLiteral("portable.flag");
// Beside the executable of a build, written there by the build and never installed: a copy that
// may be deleted or rebuilt at any time starts at login only when its user asked for it.
const QString BuildRecord = QStringLiteral("build-tree.flag");
// In the data folder, the build copy whose user turned auto-run on in the Settings window.
const QString BuildAutoRunRecord = QStringLiteral("autorun.flag");

// The user's data, which follows the user when it cannot stay beside the program.
const QString UserDataFiles[] = {QStringLiteral("list.cfg"), QStringLiteral("pref.cfg")};

QString PerUserDataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/tasklume/") + UserFolderName();
}

// Folders that packages and system-wide installs own: root owns them too, yet a user's data,
// root's included, must not live there and be left behind when the package goes.
bool IsSystemProgramFolder(const QString& ApplicationDir) {
  const QString Folder = QDir::cleanPath(ApplicationDir) + QLatin1Char('/');
  return Folder.startsWith(QLatin1String("/usr/")) || Folder.startsWith(QLatin1String("/opt/"));
}

// A copy that never replaces what is there, closed to other users like the folder it lands in.
bool CopyNew(const QString& From, const QString& To) {
  if (!IsOwnedByUser(From) || QFile::exists(To) || !QFile::copy(From, To))
    return false;
  QFile::setPermissions(To, QFile::ReadOwner | QFile::WriteOwner);
  return true;
}

void StartTourOnFirstStart() {
  if (QFile::exists(UserDir + FirstStartRecord))
    return;
  StartTour();
  QFile Record(UserDir + FirstStartRecord);
  if (Record.open(QIODevice::WriteOnly))
    Record.write("1\n");
}

// The command this program was started by, where it leads to this very program: a link such as
// /usr/bin/tasklume stays where it is when an update replaces the file it points at. Otherwise,
// as after a start by a name that leads elsewhere now, the program's own file.
QString StartCommand() {
  const QString Program = QCoreApplication::applicationFilePath();
  const QString Invoked = QCoreApplication::arguments().value(0);
  const QString Command = Invoked.contains(QLatin1Char('/'))
                              ? QFileInfo(Invoked).absoluteFilePath()
                              : QStandardPaths::findExecutable(Invoked);
  if (Command.isEmpty() || QFileInfo(Command).canonicalFilePath() != Program)
    return Program;
  return QDir::cleanPath(Command);
}

bool IsBuildCopy() { return !AppDir.isEmpty() && QFile::exists(AppDir + BuildRecord); }

QByteArray BuildAutoRunText() { return StartCommand().toUtf8() + '\n'; }

// Whether this very build copy's user turned auto-run on; a small record, read whole.
bool BuildAutoRunChosen() {
  QFile Record(UserDir + BuildAutoRunRecord);
  const QByteArray Wanted = BuildAutoRunText();
  return Record.open(QIODevice::ReadOnly) && Record.read(Wanted.size() + 1) == Wanted;
}

}  // namespace

void StartTour() {
  const QString Tour = AppDir + QStringLiteral("tour");
  // Where another user could have put it, a "tour" is never run.
  if (IsProtectedFromOtherUsers(AppDir) && IsProtectedFromOtherUsers(Tour))
    QProcess::startDetached(Tour, {}, AppDir);
}

bool IsAutoRunOn() { return IsBuildCopy() ? BuildAutoRunChosen() : Settings->AutoRun(); }

namespace {

void ThrowUnableToWrite(const QString& Path, const QString& ErrorText) {
  throw std::runtime_error(
      QStringLiteral("Unable to write to %1: %2").arg(Path, ErrorText).toStdString());
}

void StoreAutoRunChoice(bool On) {
  if (!IsBuildCopy()) {
    Settings->SetAutoRun(On);
    return;
  }
  const QString Record = UserDir + BuildAutoRunRecord;
  if (!On) {
    QFile::remove(Record);
    return;
  }
  QString ErrorText;
  if (!WriteFileAtomically(Record, BuildAutoRunText(), ErrorText))
    ThrowUnableToWrite(Record, ErrorText);
}

// A build copy leaves alone the entry another copy (the installed one) wrote.
bool UpdateAutoRunEntry(QString& ErrorText) {
  if (IsBuildCopy() && !BuildAutoRunChosen()) {
    RemoveAutoRunEntryOf(StartCommand());
    return true;
  }
  return SetAutoRunEntry(IsAutoRunOn(), StartCommand(), &ErrorText);
}

}  // namespace

// The entry follows the choice at once, so the user who made it hears when it cannot be written.
void ChooseAutoRun(bool On) {
  StoreAutoRunChoice(On);
  QString ErrorText;
  if (!UpdateAutoRunEntry(ErrorText))
    ThrowUnableToWrite(AutoRunEntryPath(), ErrorText);
}

void WriteAutoRun() {
  QString Ignored;
  UpdateAutoRunEntry(Ignored);  // at the program's end a best effort, the user told at the choice
}

double CurrentDate() { return double(DayZero.daysTo(QDate::currentDate())); }

QString UserFolderName() {
  const QString Name = LoginName();
  return (Name.isEmpty() ? QStringLiteral("Default User") : Name) + QLatin1Char('/');
}

QString UserDirFor(const QString& ApplicationDir) {
  // Beside the program where it is there already, so that no one's list moves without them, or
  // where the user wants it there; and only where no other user can plant or read the data.
  const QString BesideProgram = ApplicationDir + UserFolderName();
  const bool Wanted =
      QFileInfo(BesideProgram).isDir() || QFileInfo::exists(ApplicationDir + PortableRecord);
  if (Wanted && !IsSystemProgramFolder(ApplicationDir) && IsWritableByUserAlone(ApplicationDir) &&
      MakeUserOnlyFolder(BesideProgram))
    return BesideProgram;
  // A new data folder, a system-wide install or a shared folder. Should this fail too, the
  // errors name this folder.
  const QString PerUser = PerUserDataFolder();
  MakeUserOnlyFolder(PerUser);
  return PerUser;
}

bool AdoptDataBesideProgram(const QString& ApplicationDir, const QString& Dir) {
  const QString BesideProgram = ApplicationDir + UserFolderName();
  if (BesideProgram == Dir || !IsOwnedByUser(BesideProgram))
    return false;
  bool Adopted = false;
  for (const QString& Name : UserDataFiles)
    Adopted = CopyNew(BesideProgram + Name, Dir + Name) || Adopted;
  // The tour was seen there already.
  CopyNew(BesideProgram + FirstStartRecord, Dir + FirstStartRecord);
  return Adopted;
}

bool FindUserData() {
  LastDay = qint32(CurrentDate());
  const QString ApplicationDir = QCoreApplication::applicationDirPath();
  if (!ApplicationDir.isEmpty()) {
    AppDir = ApplicationDir + QLatin1Char('/');
    QDir::setCurrent(AppDir);
  }
  UserDir = UserDirFor(AppDir);
  return AdoptDataBesideProgram(AppDir, UserDir);
}

bool StartUp() {
  const bool Adopted = FindUserData();
  StartTourOnFirstStart();
  return Adopted;
}
