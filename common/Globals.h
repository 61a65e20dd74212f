#pragma once

#include <QString>
#include <memory>

#include "model/Class_Settings.h"
#include "model/Class_ToDoList.h"

inline const QString ApplicationTitle = QStringLiteral("Tasklume 1.01");

// Process-wide state of the main program, all used on the user-interface thread only.
extern QString AppDir;   // folder of the executable, with a trailing '/'
extern QString UserDir;  // the user's data folder, with a trailing '/'
extern qint32 LastDay;   // the program's "today" as a day number
extern std::unique_ptr<TSettings> Settings;
extern std::unique_ptr<TToDoList> ToDoList;
