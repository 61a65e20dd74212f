#include "common/Common.h"
