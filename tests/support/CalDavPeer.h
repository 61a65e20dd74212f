#pragma once

#include <QProcess>
#include <QStringList>
#include <QUrl>

#include "support/RadicaleServer.h"

// The other client of the sync tests (tests/caldav_peer.py, python3-caldav), run from an argument
// list on Calendar; the password goes in its environment. Its standard output.
inline QByteArray RunCalDavPeer(const TRadicaleServer& Server, const QUrl& Calendar,
                                const QStringList& Arguments) {
  QProcess Process;
  QProcessEnvironment Environment = Server.PrivateEnvironment();
  Environment.insert(QStringLiteral("PEER_PASSWORD"), TRadicaleServer::Password());
  Process.setProcessEnvironment(Environment);
  Process.start(
      QString::fromLatin1(TRadicaleServer::Python),
      QStringList{QStringLiteral(PEER_SCRIPT), Calendar.toString(), TRadicaleServer::User()} +
          Arguments);
  if (!Process.waitForFinished(60000) || Process.exitCode() != 0)
    qWarning("peer %s: %s", qPrintable(Arguments.join(u' ')),
             Process.readAllStandardError().constData());
  return Process.readAllStandardOutput();
}
