#include "model/Class_ToDoList.h"
