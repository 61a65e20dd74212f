#include "model/AtomicFile.h"

#include <QFileInfo>
#include <QSaveFile>

bool WriteFileAtomically(const QString& Path, const QByteArray& Data, QString& ErrorText) {
  const QFileInfo Info(Path);
  if (Info.exists() && !Info.isWritable()) {
    // A rename would replace it regardless; the user made it read-only for a reason.
    ErrorText = QStringLiteral("Permission denied");
    return false;
  }
  QSaveFile File(Path);
  if (!File.open(QIODevice::WriteOnly) || File.write(Data) != Data.size() || !File.commit()) {
    ErrorText = File.errorString();
    return false;
  }
  return true;
}
