#pragma once

#include <QString>
#include <QtGlobal>

// Dates as the program shows them (FormatDay.cpp, Text.cpp).

// With the date pattern in use (DateFormatInUse).
QString FormatDay(qint32 Day);
QString FormatDayWith(qint32 Day, const QString& Pattern);
// The pattern the user chose, or while they never chose one, the default pattern with day, month
// and year in the order of the system's regional settings.
QString DateFormatInUse();
// The user's choice in the Settings window, kept with a record beside pref.cfg; throws
// std::runtime_error when the record cannot be written.
void ChooseDateFormat(const QString& Pattern);
// "3 days left", "1 day left", "due today", "1 day overdue", "2 days overdue".
QString DaysLeftText(qint64 DaysLeft);
