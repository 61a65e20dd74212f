#include "sync/SyncState.h"

#include "model/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject FieldsObject(const TToDoItem& Fields) {
  return {{QStringLiteral("Description"), Fields.Description},
          {QStringLiteral("Category"), Fields.Category},
          {QStringLiteral("Show"), Fields.Show},
          {QStringLiteral("Highlight"), Fields.Highlight},
          {QStringLiteral("Created"), Fields.Created},
          {QStringLiteral("Edited"), Fields.Edited},
          {QStringLiteral("Deadline"), Fields.Deadline}};
}

TToDoItem FieldsOf(const QJsonObject& Object) {
  TToDoItem Fields;
  Fields.Description = Object.value(QStringLiteral("Description")).toString();
  Fields.Category = Object.value(QStringLiteral("Category")).toString();
  Fields.Show = Object.value(QStringLiteral("Show")).toBool(true);
  Fields.Highlight = Object.value(QStringLiteral("Highlight")).toBool();
  Fields.Created = Object.value(QStringLiteral("Created")).toInt();
  Fields.Edited = Object.value(QStringLiteral("Edited")).toInt(-1);
  Fields.Deadline = Object.value(QStringLiteral("Deadline")).toInt(-1);
  return Fields;
}

QJsonObject RecordObject(const TSyncRecord& Record) {
  return {{QStringLiteral("Href"), Record.Href},
          {QStringLiteral("ETag"), QString::fromUtf8(Record.ETag)},
          {QStringLiteral("Text"), QString::fromUtf8(Record.Text)},
          {QStringLiteral("Fields"), FieldsObject(Record.Fields)}};
}

TSyncRecord RecordOf(const QJsonObject& Object) {
  return {Object.value(QStringLiteral("Href")).toString(),
          Object.value(QStringLiteral("ETag")).toString().toUtf8(),
          Object.value(QStringLiteral("Text")).toString().toUtf8(),
          FieldsOf(Object.value(QStringLiteral("Fields")).toObject())};
}

QJsonObject ConflictObject(const TSyncConflict& Conflict) {
  return {{QStringLiteral("Uid"), Conflict.Uid},
          {QStringLiteral("Field"), Conflict.Field},
          {QStringLiteral("LosingValue"), Conflict.LosingValue},
          {QStringLiteral("At"), Conflict.At.toUTC().toString(Qt::ISODate)}};
}

TSyncConflict ConflictOf(const QJsonObject& Object) {
  return {Object.value(QStringLiteral("Uid")).toString(),
          Object.value(QStringLiteral("Field")).toString(),
          Object.value(QStringLiteral("LosingValue")).toString(),
          QDateTime::fromString(Object.value(QStringLiteral("At")).toString(), Qt::ISODate)};
}

QByteArray Serialized(const TSyncState& State) {
  QJsonObject Records;
  for (auto Record = State.Records.cbegin(); Record != State.Records.cend(); ++Record)
    Records.insert(Record.key(), RecordObject(Record.value()));
  QJsonArray Conflicts;
  for (const TSyncConflict& Conflict : State.Conflicts)
    Conflicts.append(ConflictObject(Conflict));
  return QJsonDocument(QJsonObject{{QStringLiteral("Calendar"), State.Calendar.toString()},
                                   {QStringLiteral("User"), State.User},
                                   {QStringLiteral("Token"), QString::fromUtf8(State.Token)},
                                   {QStringLiteral("Records"), Records},
                                   {QStringLiteral("Conflicts"), Conflicts}})
      .toJson(QJsonDocument::Compact);
}

TSyncState Deserialized(const QJsonObject& Object) {
  TSyncState State;
  State.Calendar = QUrl(Object.value(QStringLiteral("Calendar")).toString());
  State.User = Object.value(QStringLiteral("User")).toString();
  State.Token = Object.value(QStringLiteral("Token")).toString().toUtf8();
  const QJsonObject Records = Object.value(QStringLiteral("Records")).toObject();
  for (auto Record = Records.begin(); Record != Records.end(); ++Record)
    State.Records.insert(Record.key(), RecordOf(Record.value().toObject()));
  for (const QJsonValue Conflict : Object.value(QStringLiteral("Conflicts")).toArray())
    State.Conflicts.append(ConflictOf(Conflict.toObject()));
  return State;
}

}  // namespace

QString TSyncState::UidOfHref(const QString& Href) const {
  for (auto Record = Records.cbegin(); Record != Records.cend(); ++Record)
    if (Record->Href == Href)
      return Record.key();
  return {};
}

QString TSyncState::FileName(const QString& Folder) {
  return QDir(Folder).filePath(QStringLiteral("state.json"));
}

TSyncState TSyncState::Load(const QString& Folder, QString& Error) {
  const QString Path = FileName(Folder);
  QFile File(Path);
  if (!File.exists())
    return {};
  QJsonParseError ParseError;
  const QJsonDocument Document = File.open(QIODevice::ReadOnly)
                                     ? QJsonDocument::fromJson(File.readAll(), &ParseError)
                                     : QJsonDocument();
  File.close();
  if (Document.isObject())
    return Deserialized(Document.object());
  const QString Aside = Path + QStringLiteral(".damaged");
  QFile::remove(Aside);
  QFile::rename(Path, Aside);
  Error = QStringLiteral(
              "The sync state %1 could not be read; it was kept as %2 and the next "
              "sync starts afresh.")
              .arg(Path, Aside);
  return {};
}

bool TSyncState::Save(const QString& Folder, QString& Error) const {
  const QByteArray Data = Serialized(*this);
  const TContentWriter Write = [&Data](int Handle, QString& WriteError) {
    return WriteAll(Handle, {{QByteArrayView(Data)}}, WriteError);
  };
  // Not forced to disk: a state lost in a crash of the machine only makes the next sync start
  // from nothing, which matches items by their UIDs and deletes nothing.
  QString SystemError;
  if (QDir().mkpath(Folder) &&
      WriteFileAtomically(FileName(Folder), Write, SystemError, TReplaceMode{.Sync = false}))
    return true;
  Error = QStringLiteral("Unable to write the sync state to %1: %2")
              .arg(FileName(Folder),
                   SystemError.isEmpty() ? QStringLiteral("no such folder") : SystemError);
  return false;
}
