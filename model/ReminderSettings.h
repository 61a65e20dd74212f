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

  bool Enabled = DefaultEnabled;
  QTime TimeOfDay = DefaultTimeOfDay;

  // A missing file or value, or one that cannot be read, gives the default; never throws.
  static TReminderSettings Load(const QString& Path);
  // Keeps whatever else the file holds; throws on failure.
  void Save(const QString& Path) const;
};
