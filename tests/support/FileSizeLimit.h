#pragma once

#include <sys/resource.h>
#include <csignal>

// While it lives, no file of this process can grow beyond Bytes: a write past the limit fails
// with "File too large", as a full disk fails with "No space left on device". Needs no mount
// and no rights, so it holds for root and other users alike.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t Bytes) {
    getrlimit(RLIMIT_FSIZE, &m_Before);
    // Without this the kernel ends the process at the first refused write.
    m_Signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Limit = m_Before;
    Limit.rlim_cur = Bytes;
    m_Active = setrlimit(RLIMIT_FSIZE, &Limit) == 0;
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_Before);
    std::signal(SIGXFSZ, m_Signal);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

  bool Active() const { return m_Active; }

private:
  rlimit m_Before{};
  void (*m_Signal)(int) = nullptr;
  bool m_Active = false;
};
