#include "model/AtomicFile.h"

#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>

namespace {

// "list.cfg" saves through "list.cfg.tasklume-AbC123": a name no user or other program picks.
constexpr QLatin1String TemporaryInfix(".tasklume-");

constexpr QFile::Permissions ModeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

QString FileToReplace(const QString& Path) {
  const QFileInfo Info(Path);
  return Info.isSymLink() && Info.exists() ? Info.canonicalFilePath() : Path;
}

// The mode bits alone: the "User" flags say what this process may do, and for root that
// includes writing, which would turn a read-only file writable.
QFile::Permissions ModeToKeep(const QFileInfo& Existing) {
  return Existing.exists() ? Existing.permissions() & ModeBits
                           : QFile::ReadOwner | QFile::WriteOwner;
}

QString SystemErrorText() { return qt_error_string(errno); }

// Straight to the file, past Qt's buffer, whose flush at closing would report a full disk
// without its reason; the sync then catches what a delayed allocation refuses.
bool WriteAndSync(QTemporaryFile& File, const QByteArray& Data, QString& ErrorText) {
  const int Handle = File.handle();
  for (qsizetype Written = 0; Written < Data.size();) {
    const ssize_t Count =
        ::write(Handle, Data.constData() + Written, size_t(Data.size() - Written));
    if (Count < 0 && errno == EINTR)
      continue;
    if (Count <= 0) {
      ErrorText = SystemErrorText();
      return false;
    }
    Written += Count;
  }
  if (::fsync(Handle) != 0) {
    ErrorText = SystemErrorText();
    return false;
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const QString& Path, const QByteArray& Data, QString& ErrorText) {
  const QString Target = FileToReplace(Path);
  const QFileInfo Existing(Target);
  if (Existing.exists() && !Existing.isWritable()) {
    // A rename would replace it regardless; the user made it read-only for a reason.
    ErrorText = QStringLiteral("Permission denied");
    return false;
  }
  QTemporaryFile Beside(Target + TemporaryInfix + QStringLiteral("XXXXXX"));
  if (!Beside.open()) {
    ErrorText = Beside.errorString();
    return false;
  }
  if (!WriteAndSync(Beside, Data, ErrorText))
    return false;
  // Root saving a user's file must not take it from the user. Others cannot give a file away,
  // and a file of their own stays so.
  if (Existing.exists() && ::fchown(Beside.handle(), Existing.ownerId(), Existing.groupId()) != 0 &&
      ::geteuid() == 0) {
    ErrorText = SystemErrorText();
    return false;
  }
  if (!Beside.setPermissions(ModeToKeep(Existing))) {
    ErrorText = Beside.errorString();
    return false;
  }
  const QByteArray From = QFile::encodeName(Beside.fileName());
  Beside.close();
  if (std::rename(From.constData(), QFile::encodeName(Target).constData()) != 0) {
    ErrorText = SystemErrorText();
    return false;
  }
  Beside.setAutoRemove(false);
  return true;
}

void RemoveStaleTemporaries(const QString& Path) {
  const QFileInfo Info(FileToReplace(Path));
  QDir Folder = Info.dir();
  const QString Pattern = Info.fileName() + TemporaryInfix + QStringLiteral("??????");
  const QStringList Stale = Folder.entryList({Pattern}, QDir::Files | QDir::Hidden | QDir::System |
                                                            QDir::NoSymLinks | QDir::CaseSensitive);
  for (const QString& Name : Stale)
    Folder.remove(Name);
}
