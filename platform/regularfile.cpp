/*
 * Opens and reads files by path, turning away whatever is not a regular file. The functions that
 * open share one step, which checks the kind on the open descriptor: readRegularFile reads
 * straight from its result, while openRegularFd first makes it blocking and openRegularFile wraps
 * that in a stdio stream. The two remaining checks open nothing. No state is kept between calls.
 */
#include "platform/regularfile.h"

#include "platform/names.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Opens the file non-blocking, so that a FIFO returns at once, and reads its kind from the open file,
// not from a name that might have changed in between. Returns the descriptor, still non-blocking, or
// -1 with error set.
int openRegular(const QString &path, struct stat &st, int &error)
{
    const QByteArray name = toNativeName(path);
    if (name.isEmpty()) {
        error = ENOENT;
        return -1;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : kErrorNotRegularFile;
    // Both a failed fstat and a wrong kind end here, so a refused file never leaves its descriptor
    // open.
    if (error) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool isRegularFile(const QString &path)
{
    const QByteArray name = toNativeName(path);
    struct stat st;
    return !name.isEmpty() && ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isSpecialFileMode(uint32_t mode)
{
    return S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISCHR(mode) || S_ISBLK(mode);
}

int openRegularFd(const QString &path, int &error)
{
    struct stat st;
    const int fd = openRegular(path, st, error);
    if (fd < 0)
        return -1;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

FILE *openRegularFile(const QString &path)
{
    int error = 0;
    const int fd = openRegularFd(path, error);
    if (fd < 0) {
        // Set again from the saved value, since the close of a refused file may have changed errno
        // and a wrong kind never set it.
        errno = error;
        return nullptr;
    }
    FILE *file = ::fdopen(fd, "rb");
    // On success the stream owns the descriptor and fclose closes it; only a failed fdopen leaves
    // it to be closed here.
    if (!file)
        ::close(fd);
    return file;
}

RegularFileRead readRegularFile(const QString &path, int64_t maxBytes, std::vector<uint8_t> &data, int *errnoOut)
{
    data.clear();
    const auto fail = [errnoOut](RegularFileRead result, int error) {
        if (errnoOut)
            *errnoOut = error;
        return result;
    };
    struct stat st;
    int error = 0;
    const int fd = openRegular(path, st, error);
    if (fd < 0)
        return error == EISDIR || error == kErrorNotRegularFile ? fail(RegularFileRead::NotRegular, 0)
                                                  : fail(RegularFileRead::OpenFailed, error);
    // Checked before the buffer is allocated; a file of exactly maxBytes still passes.
    if (st.st_size > maxBytes) {
        ::close(fd);
        return fail(RegularFileRead::TooLarge, 0);
    }
    data.resize(size_t(st.st_size));
    size_t got = 0;
    // One read may return less than asked. If a file of 10 bytes shrinks to 6, the reads give 6
    // and then 0, and data is cut to 6 with the result Ok.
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
