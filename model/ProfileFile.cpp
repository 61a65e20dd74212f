#include "model/ProfileFile.h"
