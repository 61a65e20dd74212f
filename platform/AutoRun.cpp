#include "platform/AutoRun.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "model/AtomicFile.h"

namespace {

// A string value with the desktop file's escapes: as TryExec, which names a
// file, holds it; an Exec argument is quoted first.
QString StringValue(QString Text) {
  Text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  Text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  Text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
  Text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
  return Text;
}

// One Exec argument: in double quotes with the characters that are special there escaped, then
// the desktop file's own string escapes (a backslash doubled, line breaks and tabs spelled out)
// and "%%" for a per cent sign, which Exec would read as a field code.
QString ExecArgument(const QString& Text) {
  QString Quoted;
  for (const QChar C : Text) {
    if (C == QLatin1Char('"') || C == QLatin1Char('`') || C == QLatin1Char('$') ||
        C == QLatin1Char('\\'))
      Quoted += QLatin1Char('\\');
    Quoted += C;
  }
  return StringValue(QLatin1Char('"') + Quoted + QLatin1Char('"'))
      .replace(QLatin1Char('%'), QStringLiteral("%%"));
}

// GLib 2.74 looks for the program that Exec names before it turns "%%" back into "%", finds none
// in a path with a per cent sign and drops the entry; there the shell starts the program, which
// it gets as an argument, never as code.
QString ExecLine(const QString& ExecutablePath) {
  if (!ExecutablePath.contains(QLatin1Char('%')))
    return ExecArgument(ExecutablePath);
  return QStringLiteral("/bin/sh -c ") + ExecArgument(QStringLiteral("exec \"$0\"")) +
         QLatin1Char(' ') + ExecArgument(ExecutablePath);
}

QString ExecKey(const QString& ExecutablePath) {
  return QStringLiteral("Exec=") + ExecLine(ExecutablePath);
}

// A session starts no entry whose TryExec names a file that is gone: a removed program is not
// looked for at every login.
QByteArray EntryText(const QString& ExecutablePath) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Tasklume\n"
             "Comment=Your to-do list on the desktop\n"
             "TryExec=%2\n"
             "%1\n"
             "Icon=tasklume\n"
             "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n")
      .arg(ExecKey(ExecutablePath), StringValue(ExecutablePath))
      .toUtf8();
}

}  // namespace

QString AutoRunEntryPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/autostart/tasklume.desktop");
}

bool SetAutoRunEntry(bool Enabled, const QString& ExecutablePath, QString* ErrorText) {
  const QString Path = AutoRunEntryPath();
  if (!Enabled) {
    QFile Entry(Path);
    if (Entry.remove() || !Entry.exists())
      return true;
    if (ErrorText)
      *ErrorText = Entry.errorString();
    return false;
  }
  QDir().mkpath(QFileInfo(Path).path());
  QString Reason;
  const bool Written = WriteFileAtomically(Path, EntryText(ExecutablePath), Reason);
  if (ErrorText)
    *ErrorText = Reason;
  return Written;
}

void RemoveAutoRunEntryOf(const QString& ExecutablePath) {
  QFile Entry(AutoRunEntryPath());
  // An entry is a few hundred bytes; a larger file is no entry of ours.
  constexpr qint64 MaxEntrySize = 64 * 1024;
  if (!Entry.open(QIODevice::ReadOnly) || Entry.size() > MaxEntrySize)
    return;
  const QList<QByteArray> Lines = Entry.readAll().split('\n');
  Entry.close();
  if (Lines.contains(ExecKey(ExecutablePath).toUtf8()))
    QFile::remove(AutoRunEntryPath());
}
