#include "platform/UserOnlyFolder.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace {

constexpr mode_t UserOnly = S_IRWXU;

bool StatOf(const QString& Path, struct stat& Status) {
  return ::stat(QFile::encodeName(Path).constData(), &Status) == 0;
}

bool IsWritableByOthers(const struct stat& Status) {
  return (Status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool CreateFolder(const QString& Path) {
  return ::mkdir(QFile::encodeName(Path).constData(), UserOnly) == 0 || errno == EEXIST;
}

// Like QDir::mkpath, but every folder it creates is the user's alone.
bool CreatePath(const QString& Path) {
  const QString Clean = Path.endsWith(QLatin1Char('/')) ? Path.chopped(1) : Path;
  for (qsizetype Slash = Clean.indexOf(QLatin1Char('/'), 1); Slash > 0;
       Slash = Clean.indexOf(QLatin1Char('/'), Slash + 1)) {
    if (!CreateFolder(Clean.left(Slash)))
      return false;
  }
  return CreateFolder(Clean);
}

}  // namespace

bool IsWritableByUserAlone(const QString& Path) {
  struct stat Status {};
  return StatOf(Path, Status) && Status.st_uid == ::geteuid() && !IsWritableByOthers(Status);
}

bool IsProtectedFromOtherUsers(const QString& Path) {
  struct stat Status {};
  return StatOf(Path, Status) && (Status.st_uid == ::geteuid() || Status.st_uid == 0) &&
         !IsWritableByOthers(Status);
}

bool IsOwnedByUser(const QString& Path) {
  struct stat Status {};
  return ::lstat(QFile::encodeName(Path).constData(), &Status) == 0 && Status.st_uid == ::geteuid();
}

bool MakeUserOnlyFolder(const QString& Path) {
  struct stat Status {};
  if (!CreatePath(Path) || !StatOf(Path, Status) || !S_ISDIR(Status.st_mode) ||
      Status.st_uid != ::geteuid())
    return false;
  // Folders of older versions were readable by every local user.
  if ((Status.st_mode & ~S_IFMT) != UserOnly &&
      ::chmod(QFile::encodeName(Path).constData(), UserOnly) != 0)
    return false;
  return ::access(QFile::encodeName(Path).constData(), W_OK | X_OK) == 0;
}

bool TakeRuntimeFolder(const QString& Path) {
  const QByteArray Native = QFile::encodeName(Path);
  if (::mkdir(Native.constData(), UserOnly) == 0)
    return ::chmod(Native.constData(), UserOnly) == 0;  // whatever the umask took away
  // Someone made it before: a name in a shared folder may be another user's trap.
  struct stat Status {};
  return errno == EEXIST && ::lstat(Native.constData(), &Status) == 0 && S_ISDIR(Status.st_mode) &&
         Status.st_uid == ::geteuid() && (Status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}
