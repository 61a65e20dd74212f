#include "BuildAddresses.h"

QString ProductPageAddress() { return QStringLiteral(TASKLUME_PRODUCT_PAGE); }

QString SupportMailAddress() { return QStringLiteral(TASKLUME_SUPPORT_ADDRESS); }
