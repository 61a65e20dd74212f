#include "model/AtomicFile.h"
