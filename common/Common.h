#pragma once

// The unit Common whole, for code that wants all of it; each file of the program includes only
// the subjects it uses, so that a change in one subject rebuilds only its users.
#include "common/BuildAddresses.h"
#include "common/Dates.h"
#include "common/DesktopPicture.h"
#include "common/Forms.h"
#include "common/Globals.h"
#include "common/ListChange.h"
#include "common/ListRenderer.h"
#include "common/Messages.h"
#include "common/Metrics.h"
#include "common/Shell.h"
#include "common/StartUp.h"
#include "common/Text.h"
