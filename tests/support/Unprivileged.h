#pragma once

#include <pwd.h>
#include <unistd.h>
#include <QFile>
#include <QStringList>
#include <QtTest>

// Root writes where file modes forbid it, so a read-only file is only read-only to an ordinary
// user. Run as root, this process becomes the user "nobody" while an object of this class lives,
// with the given paths handed to that user; the saved user id stays root, which takes root back
// at the end. For any other user it does nothing.
class TUnprivileged {
public:
  explicit TUnprivileged(const QStringList& Paths) {
    if (geteuid() != 0)
      return;
    const passwd* Nobody = getpwnam("nobody");
    const uid_t User = Nobody ? Nobody->pw_uid : 65534;
    const gid_t Group = Nobody ? Nobody->pw_gid : 65534;
    for (const QString& Path : Paths)
      QVERIFY2(chown(QFile::encodeName(Path).constData(), User, Group) == 0, qPrintable(Path));
    // Real and effective ids change (access() asks the real one); the saved ids stay root.
    QVERIFY(setresgid(Group, Group, 0) == 0);
    QVERIFY(setresuid(User, User, 0) == 0);
    m_Dropped = true;
  }
  ~TUnprivileged() {
    if (m_Dropped && (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0))
      qFatal("Could not take back the rights of root");
  }
  TUnprivileged(const TUnprivileged&) = delete;
  TUnprivileged& operator=(const TUnprivileged&) = delete;

private:
  bool m_Dropped = false;
};
