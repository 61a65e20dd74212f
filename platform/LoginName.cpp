#include "platform/LoginName.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

QString LoginName() {
  long Size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> Buffer(Size > 0 ? size_t(Size) : 16384);
  passwd Entry{};
  passwd* Found = nullptr;
  if (getpwuid_r(geteuid(), &Entry, Buffer.data(), Buffer.size(), &Found) != 0 || !Found)
    return {};
  return QString::fromLocal8Bit(Found->pw_name);
}
