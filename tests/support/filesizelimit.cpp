/*
 * Lowers the soft file size limit in the constructor and puts it back, with the old signal
 * handler, in the destructor.
 */
#include "support/filesizelimit.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace TestSupport {

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    previousSoft = limit.rlim_cur;
    // Ignored before the limit drops, since SIGXFSZ would by default end the process.
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    lowered = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!lowered)
        std::signal(SIGXFSZ, previousHandler);
#else
    Q_UNUSED(bytes);
#endif
}

FileSizeLimit::~FileSizeLimit()
{
#ifdef Q_OS_UNIX
    if (!lowered)
        return;
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // The hard limit was never lowered, so the soft one may rise again.
    limit.rlim_cur = rlim_t(previousSoft);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler);
#endif
}

} // namespace TestSupport
