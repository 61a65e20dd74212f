#pragma once

#include <QString>
#include <QUrl>

// What the user chose for sync, kept in account.json in the sync folder: the task list, the
// user name and how often to sync. Never the password, nor an address carrying one.
struct TSyncSettings {
  static constexpr int DefaultIntervalMinutes = 5;
  static constexpr int MostIntervalMinutes = 24 * 60;

  QUrl Calendar;
  QString User;
  int IntervalMinutes = DefaultIntervalMinutes;

  bool IsSet() const { return Calendar.isValid() && !Calendar.isEmpty(); }
  bool operator==(const TSyncSettings&) const = default;

  // None set when the file is missing. A damaged file or a value out of range is said in Error
  // and read as the default, and the file is left as it is.
  static TSyncSettings Load(const QString& Folder, QString& Error);
  bool Save(const QString& Folder, QString& Error) const;
  static QString FileName(const QString& Folder);
};
