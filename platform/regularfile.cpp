#include "platform/regularfile.h"

#include "platform/names.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool isRegularFile(const QString &path)
{
    const QByteArray name = toNativeName(path);
    struct stat st;
    return !name.isEmpty() && ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

RegularFileRead readRegularFile(const QString &path, int64_t maxBytes, std::vector<uint8_t> &data, int *errnoOut)
{
    data.clear();
    const auto fail = [errnoOut](RegularFileRead result, int error) {
        if (errnoOut)
            *errnoOut = error;
        return result;
    };
    const QByteArray name = toNativeName(path);
    if (name.isEmpty())
        return fail(RegularFileRead::OpenFailed, ENOENT);
    // O_NONBLOCK: opening a pipe without a writer returns at once instead of waiting for one.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return fail(RegularFileRead::OpenFailed, errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(RegularFileRead::OpenFailed, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(RegularFileRead::NotRegular, 0);
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return fail(RegularFileRead::TooLarge, 0);
    }
    data.resize(size_t(st.st_size));
    size_t got = 0;
    int error = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    data.resize(got);
    if (error)
        return fail(RegularFileRead::ReadFailed, error);
    return fail(RegularFileRead::Ok, 0);
}

} // namespace platform
