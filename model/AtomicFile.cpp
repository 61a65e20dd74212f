#include "model/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// "list.cfg" saves through "list.cfg.tasklume-AbC123": a name no user or other program picks.
constexpr QLatin1String TemporaryInfix(".tasklume-");
// Not six letters after the infix, so RemoveStaleTemporaries never takes it for a temporary.
constexpr QLatin1String SpareSuffix(".tasklume-spare");

// The kernel follows no more links than this in one path.
constexpr int MaxLinksFollowed = 40;

// A link in a folder that everyone may write to and only owners may delete from (/tmp) is one
// another user may have planted there, to choose the file written through it. As the kernel's
// protected_symlinks rule, it is followed only when it is the writer's own or the folder owner's.
bool IsPlantedLink(const struct stat& Link, const QByteArray& Folder) {
  struct stat FolderInfo {};
  if (::stat(Folder.constData(), &FolderInfo) != 0)
    return false;
  const bool Shared = (FolderInfo.st_mode & S_ISVTX) && (FolderInfo.st_mode & S_IWOTH);
  return Shared && Link.st_uid != ::geteuid() && Link.st_uid != FolderInfo.st_uid;
}

// The text of the link at Path; empty when it cannot be read.
QByteArray LinkText(const QByteArray& Path) {
  QByteArray Text(PATH_MAX, '\0');
  const ssize_t Length = ::readlink(Path.constData(), Text.data(), size_t(Text.size()));
  Text.resize(Length > 0 ? Length : 0);
  return Text;
}

// Where a write of Path lands: its links followed one by one as the kernel follows them, each
// checked, since the file is then replaced under the resolved name, past the kernel's own checks.
// A link to no file is replaced itself. Empty, with ErrorText set, for a planted link.
QString FileToReplace(const QString& Path, QString& ErrorText) {
  QList<QByteArray> Rest = QFile::encodeName(QFileInfo(Path).absoluteFilePath()).split('/');
  QByteArray Resolved;
  for (int Links = 0; !Rest.isEmpty();) {
    const QByteArray Part = Rest.takeFirst();
    if (Part.isEmpty() || Part == ".")
      continue;
    if (Part == "..") {
      Resolved.truncate(std::max<qsizetype>(Resolved.lastIndexOf('/'), 0));
      continue;
    }
    const QByteArray Candidate = Resolved + '/' + Part;
    struct stat Info {};
    if (::lstat(Candidate.constData(), &Info) != 0 || !S_ISLNK(Info.st_mode)) {
      Resolved = Candidate;
      continue;
    }
    if (IsPlantedLink(Info, Resolved.isEmpty() ? QByteArrayLiteral("/") : Resolved)) {
      ErrorText = QStringLiteral(
                      "%1 is a symbolic link that another user made in a folder shared "
                      "with others. Tasklume does not write through it, since it may "
                      "lead to any of your files; please choose another name.")
                      .arg(QFile::decodeName(Candidate));
      return {};
    }
    const QByteArray Text = LinkText(Candidate);
    if (++Links > MaxLinksFollowed || Text.isEmpty()) {
      ErrorText = qt_error_string(Text.isEmpty() ? errno : ELOOP);
      return {};
    }
    if (Text.startsWith('/'))
      Resolved.clear();
    Rest = Text.split('/') + Rest;
  }
  if (Resolved.isEmpty())
    Resolved = "/";
  if (QFileInfo(Path).isSymLink() && !QFileInfo::exists(QFile::decodeName(Resolved)))
    return Path;
  return QFile::decodeName(Resolved);
}

// A path that no save would write is named as it is given.
QString ResolvedOrAsGiven(const QString& Path) {
  QString Ignored;
  const QString Target = FileToReplace(Path, Ignored);
  return Target.isEmpty() ? Path : Target;
}

// The mode bits alone: the "User" flags say what this process may do, and for root that
// includes writing, which would turn a read-only file writable.
mode_t ModeToKeep(const QFileInfo& Existing) {
  if (!Existing.exists())
    return S_IRUSR | S_IWUSR;
  const auto Bits = static_cast<unsigned>(Existing.permissions().toInt());
  // QFile::Permissions holds owner, user, group and other as four hex digits of rwx bits.
  return static_cast<mode_t>(((Bits >> 12) & 7) << 6 | ((Bits >> 4) & 7) << 3 | (Bits & 7));
}

QString SystemErrorText() { return qt_error_string(errno); }

TFileStamp StampOf(const struct stat& Status) {
  return {true, quint64(Status.st_dev), quint64(Status.st_ino), qint64(Status.st_size),
          qint64(Status.st_mtim.tv_sec) * 1000000000 + Status.st_mtim.tv_nsec};
}

// The file the new content goes to before it takes the target's name: the kept spare, or a new
// temporary file that is removed again unless it was renamed.
class TBesideFile {
public:
  TBesideFile() = default;
  TBesideFile(const TBesideFile&) = delete;
  TBesideFile& operator=(const TBesideFile&) = delete;
  ~TBesideFile() {
    if (m_Handle >= 0)
      ::close(m_Handle);
    if (!m_IsSpare && !m_Renamed && !m_Name.isEmpty())
      ::unlink(m_Name.constData());
  }

  // Only a plain file with no other name is written into: a link planted under the spare's
  // name must not lead the write to another file.
  bool OpenSpare(const QString& Target) {
    const QByteArray Name = QFile::encodeName(SpareFileName(Target));
    const int Handle =
        ::open(Name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat Info {};
    if (Handle < 0)
      return false;
    if (::fstat(Handle, &Info) != 0 || !S_ISREG(Info.st_mode) || Info.st_nlink != 1) {
      ::close(Handle);
      return false;
    }
    m_Handle = Handle;
    m_Name = Name;
    m_IsSpare = true;
    return true;
  }

  bool OpenNew(const QString& Target, QString& ErrorText) {
    QByteArray Name = QFile::encodeName(Target + TemporaryInfix) + "XXXXXX";
    m_Handle = ::mkostemp(Name.data(), O_CLOEXEC);
    if (m_Handle < 0) {
      ErrorText = SystemErrorText();
      return false;
    }
    m_Name = Name;
    return true;
  }

  int Handle() const { return m_Handle; }

  // A spare held a longer content before; what lies past the new end goes.
  bool CutAtWrittenEnd(QString& ErrorText) {
    const off_t End = ::lseek(m_Handle, 0, SEEK_CUR);
    if (End < 0 || ::ftruncate(m_Handle, End) != 0) {
      ErrorText = SystemErrorText();
      return false;
    }
    return true;
  }

  // Root saving a user's file must not take it from the user. Others cannot give a file away,
  // and a file of their own stays so.
  bool TakeOwnerAndMode(const QFileInfo& Existing, QString& ErrorText) {
    if (Existing.exists() && ::fchown(m_Handle, Existing.ownerId(), Existing.groupId()) != 0 &&
        ::geteuid() == 0) {
      ErrorText = SystemErrorText();
      return false;
    }
    if (::fchmod(m_Handle, ModeToKeep(Existing)) != 0) {
      ErrorText = SystemErrorText();
      return false;
    }
    return true;
  }

  bool Close(QString& ErrorText) {
    const int Handle = m_Handle;
    m_Handle = -1;
    if (::close(Handle) != 0) {
      ErrorText = SystemErrorText();
      return false;
    }
    return true;
  }

  // The spare trades names with the file it replaces, so that file's storage is the next
  // spare; where the file system cannot trade names, or there is no file yet, it is renamed.
  bool TakeName(const QString& Target, QString& ErrorText) {
    const QByteArray To = QFile::encodeName(Target);
    if (m_IsSpare &&
        ::renameat2(AT_FDCWD, m_Name.constData(), AT_FDCWD, To.constData(), RENAME_EXCHANGE) == 0)
      return true;
    if (m_IsSpare && errno != ENOENT && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
      ErrorText = SystemErrorText();
      return false;
    }
    if (std::rename(m_Name.constData(), To.constData()) != 0) {
      ErrorText = SystemErrorText();
      return false;
    }
    m_Renamed = true;
    return true;
  }

  // Trades names with the file at Target, then looks at the file it displaced, which is what
  // stood under the name at that very instant: when that is not the Expected version, another
  // writer's came first, and the trade is undone, so its version is back under the name.
  // Where names cannot be traded, the file is looked at just before a plain rename instead.
  TReplaceOutcome TakeNameOver(const QString& Target, const TFileStamp& Expected,
                               QString& ErrorText) {
    const QByteArray To = QFile::encodeName(Target);
    if (::renameat2(AT_FDCWD, m_Name.constData(), AT_FDCWD, To.constData(), RENAME_EXCHANGE) != 0) {
      if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOENT) {
        ErrorText = SystemErrorText();
        return TReplaceOutcome::Failed;
      }
      if (ChangedSince(Target, Expected))
        return TReplaceOutcome::ChangedOnDisk;
      return TakeName(Target, ErrorText) ? TReplaceOutcome::Replaced : TReplaceOutcome::Failed;
    }
    if (FileStampOf(QFile::decodeName(m_Name)) == Expected) {
      ::unlink(m_Name.constData());  // the version replaced
      m_Renamed = true;
      return TReplaceOutcome::Replaced;
    }
    ::renameat2(AT_FDCWD, m_Name.constData(), AT_FDCWD, To.constData(), RENAME_EXCHANGE);
    return TReplaceOutcome::ChangedOnDisk;
  }

private:
  static bool ChangedSince(const QString& Target, const TFileStamp& Expected) {
    const TFileStamp Now = FileStampOf(Target);
    return Now.Exists && Now != Expected;
  }

  int m_Handle = -1;
  QByteArray m_Name;
  bool m_IsSpare = false;
  bool m_Renamed = false;
};

TReplaceOutcome Replace(const QString& Path, const TContentWriter& Write, QString& ErrorText,
                        TReplaceMode Mode, TFileStamp* Written, const TFileStamp* Expected) {
  const QString Target = FileToReplace(Path, ErrorText);
  if (Target.isEmpty())
    return TReplaceOutcome::Failed;
  const QFileInfo Existing(Target);
  if (Existing.exists() && !Existing.isWritable()) {
    // A rename would replace it regardless; the user made it read-only for a reason.
    ErrorText = QStringLiteral("Permission denied");
    return TReplaceOutcome::Failed;
  }
  TBesideFile Beside;
  if (!(Mode.ReuseSpare && Beside.OpenSpare(Target)) && !Beside.OpenNew(Target, ErrorText))
    return TReplaceOutcome::Failed;
  if (!Write(Beside.Handle(), ErrorText) || !Beside.CutAtWrittenEnd(ErrorText))
    return TReplaceOutcome::Failed;
  // The sync catches what a delayed allocation refuses.
  if (Mode.Sync && ::fsync(Beside.Handle()) != 0) {
    ErrorText = SystemErrorText();
    return TReplaceOutcome::Failed;
  }
  if (!Beside.TakeOwnerAndMode(Existing, ErrorText))
    return TReplaceOutcome::Failed;
  struct stat Status {};
  if (Written && ::fstat(Beside.Handle(), &Status) == 0)
    *Written = StampOf(Status);
  if (!Beside.Close(ErrorText))
    return TReplaceOutcome::Failed;
  // As late as it can be: the slow steps, the writing and the sync, lie behind.
  if (Expected)
    return Beside.TakeNameOver(Target, *Expected, ErrorText);
  return Beside.TakeName(Target, ErrorText) ? TReplaceOutcome::Replaced : TReplaceOutcome::Failed;
}

}  // namespace

bool WriteAll(int Handle, std::span<const QByteArrayView> Pieces, QString& ErrorText) {
  // Straight to the file, past any buffer, whose flush at closing would report a full disk
  // without its reason.
  std::vector<iovec> Parts;
  Parts.reserve(Pieces.size());
  for (const QByteArrayView Piece : Pieces)
    if (!Piece.isEmpty())
      Parts.push_back({const_cast<char*>(Piece.data()), static_cast<size_t>(Piece.size())});
  for (std::size_t Next = 0; Next < Parts.size();) {
    const int Count = static_cast<int>(std::min<std::size_t>(Parts.size() - Next, IOV_MAX));
    const ssize_t Written = ::writev(Handle, Parts.data() + Next, Count);
    if (Written < 0 && errno == EINTR)
      continue;
    if (Written <= 0) {
      ErrorText = SystemErrorText();
      return false;
    }
    // A short write ends inside some part: go on from there.
    for (auto Left = static_cast<size_t>(Written); Left > 0;) {
      iovec& Part = Parts[Next];
      const size_t Taken = std::min(Left, Part.iov_len);
      Part.iov_base = static_cast<char*>(Part.iov_base) + Taken;
      Part.iov_len -= Taken;
      Left -= Taken;
      if (Part.iov_len == 0)
        ++Next;
    }
  }
  return true;
}

TFileStamp FileStampOf(const QString& Path) {
  struct stat Status {};
  if (::stat(QFile::encodeName(Path).constData(), &Status) != 0)
    return {};
  return StampOf(Status);
}

bool WriteFileAtomically(const QString& Path, const QByteArray& Data, QString& ErrorText,
                         TFileStamp* Written) {
  const QByteArrayView Pieces[] = {Data};
  return WriteFileAtomically(
      Path, [&](int Handle, QString& Error) { return WriteAll(Handle, Pieces, Error); }, ErrorText,
      {}, Written);
}

bool WriteFileAtomically(const QString& Path, const TContentWriter& Write, QString& ErrorText,
                         TReplaceMode Mode, TFileStamp* Written) {
  return Replace(Path, Write, ErrorText, Mode, Written, nullptr) == TReplaceOutcome::Replaced;
}

TReplaceOutcome WriteFileUnlessChanged(const QString& Path, const QByteArray& Data,
                                       const std::optional<TFileStamp>& Expected,
                                       QString& ErrorText, TFileStamp* Written) {
  const QByteArrayView Pieces[] = {Data};
  return WriteFileUnlessChanged(
      Path, [&](int Handle, QString& Error) { return WriteAll(Handle, Pieces, Error); }, Expected,
      ErrorText, Written);
}

TReplaceOutcome WriteFileUnlessChanged(const QString& Path, const TContentWriter& Write,
                                       const std::optional<TFileStamp>& Expected,
                                       QString& ErrorText, TFileStamp* Written) {
  return Replace(Path, Write, ErrorText, {}, Written, Expected ? &*Expected : nullptr);
}

TFileChangedOnDisk::TFileChangedOnDisk(const QString& Path)
    : std::runtime_error(QStringLiteral("%1 was changed by another program while Tasklume saved "
                                        "it; nothing was written over it.")
                             .arg(Path)
                             .toStdString()) {}

QString SpareFileName(const QString& Path) { return ResolvedOrAsGiven(Path) + SpareSuffix; }

void RemoveStaleTemporaries(const QString& Path) {
  const QFileInfo Info(ResolvedOrAsGiven(Path));
  QDir Folder = Info.dir();
  const QString Pattern = Info.fileName() + TemporaryInfix + QStringLiteral("??????");
  const QStringList Stale = Folder.entryList({Pattern}, QDir::Files | QDir::Hidden | QDir::System |
                                                            QDir::NoSymLinks | QDir::CaseSensitive);
  for (const QString& Name : Stale)
    Folder.remove(Name);
}
