#pragma once

#include <QString>
#include <QTime>

// The deadline reminders' choice: whether they are sent, and at what time of day besides the
// start and the change of day. It lives in a small INI file of its own beside pref.cfg, so that
// pref.cfg keeps its format.
struct TReminderSettings {
  static inline const QString FileName = QStringLiteral("reminders.ini");
  static constexpr bool DefaultEnabled = true;
  static inline const QTime DefaultTimeOfDay{9, 0};

  // QSettings opens the file plainly and keeps all of it for the run, so it is handed only a
  // regular file of at most this size. The record of the items reminded of today takes eleven
  // bytes an item: this holds that of more than a million.
  static constexpr qint64 MaxFileSize = 16 << 20;

  bool Enabled = DefaultEnabled;
  QTime TimeOfDay = DefaultTimeOfDay;

  // Why the file at Path cannot be read (no regular file, too large, no access); empty when it
  // can, or when there is none.
  static QString ReadProblem(const QString& Path);
  // Whether a QSettings that writes may be opened on the file at Path: it can be read. QSettings
  // takes every file for UTF-8, so one written in another encoding is first rewritten in UTF-8
  // with the same text; its letters then survive QSettings' rewrite.
  static bool PrepareForWriting(const QString& Path);
  // A missing file or value, or one that cannot be read, gives the default; never throws.
  static TReminderSettings Load(const QString& Path);
  // Keeps whatever else the file holds; throws on failure, and when the file cannot be read, as
  // the rewrite would lose it.
  void Save(const QString& Path) const;
};
