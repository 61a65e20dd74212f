#include "platform/DesktopTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <stdexcept>

#include "model/FileReading.h"

namespace {
// A settings file larger than this is no desktop's own; reading it all would only cost memory.
constexpr qint64 MaxKeyFileSize = 4 * 1024 * 1024;

QString Unescaped(QStringView Value) {
  QString Text;
  for (qsizetype I = 0; I < Value.size(); ++I) {
    if (Value[I] != u'\\' || I + 1 == Value.size()) {
      Text += Value[I];
      continue;
    }
    switch (Value[++I].unicode()) {
      case 's':
        Text += u' ';
        break;
      case 't':
        Text += u'\t';
        break;
      case 'n':
        Text += u'\n';
        break;
      case 'r':
        Text += u'\r';
        break;
      default:
        Text += Value[I];
        break;
    }
  }
  return Text;
}

// KDE marks keys with options such as Image[$e]; the name is what stands before them.
QString KeyName(QStringView Key) {
  const qsizetype Options = Key.indexOf(QLatin1String("[$"));
  return (Options < 0 ? Key : Key.left(Options)).trimmed().toString();
}

QString NotInstalled(const QString& Program) {
  return QStringLiteral("%1 is not installed").arg(Program);
}

QString NotStarted(const QString& Program, const QProcess& Process) {
  return QStringLiteral("%1 could not be started: %2").arg(Program, Process.errorString());
}

QString NoAnswer(const QString& Program, int TimeoutMs) {
  return QStringLiteral("%1 did not answer within %2 seconds").arg(Program).arg(TimeoutMs / 1000);
}

// What a tool that ended by itself answered.
TToolResult EndedToolResult(const QString& Program, QProcess& Process) {
  TToolResult Result;
  Result.Output = QString::fromUtf8(Process.readAllStandardOutput()).trimmed();
  Result.Ok = Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
  if (!Result.Ok) {
    const QString Error = QString::fromUtf8(Process.readAllStandardError()).trimmed();
    Result.Error =
        Error.isEmpty()
            ? QStringLiteral("%1 failed with exit code %2").arg(Program).arg(Process.exitCode())
            : QStringLiteral("%1: %2").arg(Program, Error);
  }
  return Result;
}

TToolResult FailedToolResult(const QString& Error) { return {false, {}, Error}; }

// One tool run followed through its process's signals; it deletes itself once it reported.
class TToolRun : public QObject {
public:
  TToolRun(const QString& Program, QObject* Context, std::function<void(const TToolResult&)> Done)
      : QObject(Context), m_Program(Program), m_Done(std::move(Done)) {
    connect(&m_Process, &QProcess::finished, this, &TToolRun::Ended);
    connect(&m_Process, &QProcess::errorOccurred, this, &TToolRun::Failed);
    m_Limit.setSingleShot(true);
    connect(&m_Limit, &QTimer::timeout, this, &TToolRun::Overrun);
  }
  ~TToolRun() override {
    m_Process.disconnect(this);
    m_Process.kill();
    m_Process.waitForFinished();  // killed: its end is a moment away, and no zombie stays
  }

  void Start(const QString& Path, const QStringList& Arguments, int TimeoutMs) {
    m_TimeoutMs = TimeoutMs;
    m_Limit.start(TimeoutMs);
    m_Process.start(Path, Arguments);
  }

private:
  void Ended() {
    Report(m_Overrun ? FailedToolResult(NoAnswer(m_Program, m_TimeoutMs))
                     : EndedToolResult(m_Program, m_Process));
  }
  void Failed(QProcess::ProcessError Error) {
    if (Error == QProcess::FailedToStart)
      Report(FailedToolResult(NotStarted(m_Program, m_Process)));
  }
  void Overrun() {
    m_Overrun = true;
    m_Process.kill();
  }
  void Report(const TToolResult& Result) {
    m_Limit.stop();
    m_Process.disconnect(this);
    deleteLater();
    // The callback may end Context, and this run with it.
    const auto Done = std::move(m_Done);
    Done(Result);
  }

  QString m_Program;
  std::function<void(const TToolResult&)> m_Done;
  QProcess m_Process;
  QTimer m_Limit;
  int m_TimeoutMs = 0;
  bool m_Overrun = false;
};
}  // namespace

TToolResult RunDesktopTool(const QString& Program, const QStringList& Arguments, int TimeoutMs) {
  const QString Path = QStandardPaths::findExecutable(Program);
  if (Path.isEmpty())
    return FailedToolResult(NotInstalled(Program));
  QProcess Process;
  Process.start(Path, Arguments);
  if (!Process.waitForStarted(TimeoutMs))
    return FailedToolResult(NotStarted(Program, Process));
  if (!Process.waitForFinished(TimeoutMs)) {
    Process.kill();
    Process.waitForFinished();
    return FailedToolResult(NoAnswer(Program, TimeoutMs));
  }
  return EndedToolResult(Program, Process);
}

void RunDesktopToolLater(const QString& Program, const QStringList& Arguments, QObject* Context,
                         std::function<void(const TToolResult&)> Done, int TimeoutMs) {
  const QString Path = QStandardPaths::findExecutable(Program);
  if (Path.isEmpty()) {
    // Told from the event loop, as every other outcome is.
    QTimer::singleShot(0, Context, [Done = std::move(Done), Program] {
      Done(FailedToolResult(NotInstalled(Program)));
    });
    return;
  }
  auto* Run = new TToolRun(Program, Context, std::move(Done));
  Run->Start(Path, Arguments, TimeoutMs);
}

QString NotSetMessage(const QString& Desktop, const QString& Reason) {
  return QStringLiteral("The wallpaper could not be set on %1: %2.").arg(Desktop, Reason);
}

void ThrowNotSet(const QString& Desktop, const QString& Reason) {
  throw std::runtime_error(NotSetMessage(Desktop, Reason).toStdString());
}

QString RunDesktopToolOrThrow(const QString& Desktop, const QString& Program,
                              const QStringList& Arguments) {
  const TToolResult Result = RunDesktopTool(Program, Arguments);
  if (!Result.Ok)
    ThrowNotSet(Desktop, Result.Error);
  return Result.Output;
}

QStringList AlternateNames(const QString& Picture) {
  const QFileInfo Info(Picture);
  const QString Stem = Info.absolutePath() + u'/' + Info.completeBaseName();
  const QString Suffix = Info.suffix().isEmpty() ? QString() : u'.' + Info.suffix();
  return {Stem + QLatin1String("-a") + Suffix, Stem + QLatin1String("-b") + Suffix};
}

QString AlternateLink(const QString& Desktop, const QString& Picture, const QString& Shown) {
  const QFileInfo Info(Picture);
  const QStringList Names = AlternateNames(Picture);
  const QString Link = QDir::cleanPath(Shown) == Names[0] ? Names[1] : Names[0];
  // A relative target keeps the link right when the data folder is reached another way.
  QFile::remove(Link);
  if (!QFile::link(Info.fileName(), Link))
    ThrowNotSet(Desktop, QStringLiteral("the link %1 to the picture could not be made").arg(Link));
  return Link;
}

bool IsSamePicture(const QString& Shown, const QString& Picture) {
  if (Shown.isEmpty())
    return false;
  const QString Canonical = QFileInfo(Shown).canonicalFilePath();
  return QDir::cleanPath(Shown) == QDir::cleanPath(Picture) ||
         (!Canonical.isEmpty() && Canonical == QFileInfo(Picture).canonicalFilePath());
}

TKeyFileGroups ReadKeyFile(const QString& Path) {
  TKeyFileGroups Groups;
  QByteArray Content;
  if (ReadSmallFile(Path, MaxKeyFileSize, Content) != TSmallFileRead::Read)
    return Groups;
  QHash<QString, QString>* Group = nullptr;
  for (const QByteArray& Bytes : Content.split('\n')) {
    const QString Line = QString::fromUtf8(Bytes).trimmed();
    if (Line.isEmpty() || Line.startsWith(u'#') || Line.startsWith(u';'))
      continue;
    if (Line.startsWith(u'[') && Line.endsWith(u']')) {
      Group = &Groups[Line.mid(1, Line.size() - 2)];
      continue;
    }
    const qsizetype Equals = Line.indexOf(u'=');
    if (Group && Equals > 0)
      Group->insert(KeyName(QStringView(Line).left(Equals)),
                    Unescaped(QStringView(Line).mid(Equals + 1).trimmed()));
  }
  return Groups;
}

TSettingsFileWatch::TSettingsFileWatch(const QString& Path, QObject* Parent)
    : QObject(Parent), m_Path(Path), m_Watcher(new QFileSystemWatcher(this)) {
  // The folder may not exist before the desktop first saves; its parent then tells of it.
  QDir().mkpath(QFileInfo(Path).absolutePath());
  m_Watcher->addPath(QFileInfo(Path).absolutePath());
  Rewatch();
  connect(m_Watcher, &QFileSystemWatcher::fileChanged, this, [this] {
    Rewatch();
    emit Changed();
  });
  connect(m_Watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
    Rewatch();
    emit Changed();
  });
}

// A rename over the file ends the watch on the old one.
void TSettingsFileWatch::Rewatch() {
  if (QFileInfo::exists(m_Path) && !m_Watcher->files().contains(m_Path))
    m_Watcher->addPath(m_Path);
}
