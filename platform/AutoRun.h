#pragma once

#include <QString>

// Starting the program when the user logs on: an XDG autostart entry for the executable.
// Written when Enabled, removed otherwise; false with the system's reason when that failed.
bool SetAutoRunEntry(bool Enabled, const QString& ExecutablePath, QString* ErrorText = nullptr);
// Removes the entry only when it starts ExecutablePath: another copy's entry stays.
void RemoveAutoRunEntryOf(const QString& ExecutablePath);
// Where the entry lives: $XDG_CONFIG_HOME/autostart/tasklume.desktop.
QString AutoRunEntryPath();
