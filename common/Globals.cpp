#include "common/Globals.h"

QString AppDir;
QString UserDir;
qint32 LastDay = 0;
std::unique_ptr<TSettings> Settings;
std::unique_ptr<TToDoList> ToDoList;
