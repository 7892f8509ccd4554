#pragma once

#include <QtGlobal>

namespace TestSupport {

// Lowers this process's file size limit while it lives, so that writes past
// it fail for real (EFBIG, with SIGXFSZ ignored) whoever runs the test. Where
// the platform has no such limit, active() is false and the test should skip.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool active() const { return lowered; }

private:
    bool lowered = false;
    quint64 previousSoft = 0;
    void (*previousHandler)(int) = nullptr;
};

} // namespace TestSupport
