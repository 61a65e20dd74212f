#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QFileSystemWatcher;

// What a desktop's own command-line tool answered.
struct TToolResult {
  bool Ok = false;  // started, ended within the time limit, exit code 0
  QString Output;   // its standard output, trimmed
  QString Error;    // why it failed: its standard error, or what went wrong around it
};

// A desktop tool answers at once; one that hangs longer is killed and reported.
constexpr int DesktopToolTimeoutMs = 4000;

// Runs Program (looked up in PATH) with an argument list, never through a shell, and waits for
// it: for the command line and work off the user-interface thread.
TToolResult RunDesktopTool(const QString& Program, const QStringList& Arguments,
                           int TimeoutMs = DesktopToolTimeoutMs);
// As RunDesktopTool without waiting: Done gets the result on this thread once the tool ended,
// failed to start or was killed at the time limit. A run still going when Context is destroyed
// is killed and reports nothing.
void RunDesktopToolLater(const QString& Program, const QStringList& Arguments, QObject* Context,
                         std::function<void(const TToolResult&)> Done,
                         int TimeoutMs = DesktopToolTimeoutMs);
// As RunDesktopTool; a failure throws std::runtime_error naming the desktop and the tool.
QString RunDesktopToolOrThrow(const QString& Desktop, const QString& Program,
                              const QStringList& Arguments);
[[noreturn]] void ThrowNotSet(const QString& Desktop, const QString& Reason);
// The message ThrowNotSet throws.
QString NotSetMessage(const QString& Desktop, const QString& Reason);

// Desktops that ignore a re-set of the path they show get one of two links to the composed
// picture in turn, beside it: <name>-a.<ext> and <name>-b.<ext>, whichever Shown is not.
// Throws when the link cannot be made.
QString AlternateLink(const QString& Desktop, const QString& Picture, const QString& Shown);
QStringList AlternateNames(const QString& Picture);
// Whether Shown names Picture itself or, through a link such as those, its file.
bool IsSamePicture(const QString& Shown, const QString& Picture);

// The groups of a key file as GLib and KDE write them: group header text (what stands between
// the outer brackets, "Containments][1" for KDE's nested groups) -> key -> unescaped value.
using TKeyFileGroups = QHash<QString, QHash<QString, QString>>;
TKeyFileGroups ReadKeyFile(const QString& Path);

// Reports every change of one settings file, also when it is replaced by a rename or created
// later: the folder is watched as well.
class TSettingsFileWatch : public QObject {
  Q_OBJECT
public:
  explicit TSettingsFileWatch(const QString& Path, QObject* Parent = nullptr);

signals:
  void Changed();

private:
  void Rewatch();

  QString m_Path;
  QFileSystemWatcher* m_Watcher;
};
