/*
 * Computes two digests of a file in a single pass, so both describe the same bytes. digestFile()
 * prepares the OpenSSL contexts before it touches the file, then feeds each block to both and
 * reports progress through the caller's atomics. Every early exit goes through failed(), and the
 * owning wrappers release contexts and descriptor on each path.
 */
#include "platform/digest.h"

#include "platform/names.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct MdFree { void operator()(EVP_MD *md) const { EVP_MD_free(md); } };
struct CtxFree { void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); } };
using MdPtr = std::unique_ptr<EVP_MD, MdFree>;
using CtxPtr = std::unique_ptr<EVP_MD_CTX, CtxFree>;

// Sole owner of a descriptor; copying is deleted because two owners would close the same number
// twice. A negative value, from a failed open, is held but not closed.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { if (m_fd >= 0) ::close(m_fd); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
private:
    int m_fd;
};

// A signal that interrupts the read before any data arrives is no failure, so the call is
// repeated.
ssize_t readRetrying(int fd, void *buffer, size_t size)
{
    ssize_t n;
    do
        n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

// Writes the high half of each byte first: 0xAF becomes "AF", and 0x05 keeps its zero as "05".
QString hexUpper(const unsigned char *bytes, unsigned length)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(int(length) * 2);
    for (unsigned i = 0; i < length; ++i) {
        out.append(QLatin1Char(digits[bytes[i] >> 4]));
        out.append(QLatin1Char(digits[bytes[i] & 0xF]));
    }
    return out;
}

// Leaves both digest strings empty. The error argument is evaluated before the caller's wrappers
// are destroyed, so closing the file cannot alter the errno passed in.
FileDigests failed(FileDigests::Status status, unsigned long error)
{
    FileDigests r;
    r.status = status;
    r.error = error;
    return r;
}

} // namespace

FileDigests digestFile(const QString &path, std::atomic<int64_t> &size, std::atomic<int64_t> &done,
                       const std::atomic<bool> &cancel, const DigestReadFunction &read)
{
    // Fetched once per file: explicit fetching is the OpenSSL 3 way and spares a lookup per update.
    const MdPtr md5(EVP_MD_fetch(nullptr, "MD5", nullptr));
    const MdPtr sha1(EVP_MD_fetch(nullptr, "SHA1", nullptr));
    const CtxPtr md5Ctx(EVP_MD_CTX_new());
    const CtxPtr sha1Ctx(EVP_MD_CTX_new());
    if (!md5 || !sha1 || !md5Ctx || !sha1Ctx || !EVP_DigestInit_ex2(md5Ctx.get(), md5.get(), nullptr)
        || !EVP_DigestInit_ex2(sha1Ctx.get(), sha1.get(), nullptr))
        return failed(FileDigests::SetupFailed, ERR_get_error());

    const Fd fd(::open(toNativeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return failed(FileDigests::OpenFailed, unsigned(errno));
    struct stat st;
    if (fstat(fd.get(), &st) != 0)
        return failed(FileDigests::OpenFailed, unsigned(errno));
    // A folder opens for reading on Linux and reads as an error (or as nothing); it has no digests.
    if (S_ISDIR(st.st_mode))
        return failed(FileDigests::OpenFailed, EISDIR);
    size.store(int64_t(st.st_size), std::memory_order_relaxed);

    // The conditional makes a temporary function object, which this reference keeps alive until
    // the function returns. A reader passed in must handle EINTR itself, as any negative count
    // ends the hashing.
    const DigestReadFunction &reader = read ? read : DigestReadFunction(readRetrying);
    unsigned char buffer[kDigestBlockSize];
    for (;;) {
        const ssize_t n = reader(fd.get(), buffer, sizeof buffer);
        if (n < 0)
            return failed(FileDigests::ReadFailed, unsigned(errno));
        if (n == 0)
            break;
        // A failure here or in the final step also counts as SetupFailed, because its code comes
        // from OpenSSL and is not an errno value.
        if (!EVP_DigestUpdate(md5Ctx.get(), buffer, size_t(n)) || !EVP_DigestUpdate(sha1Ctx.get(), buffer, size_t(n)))
            return failed(FileDigests::SetupFailed, ERR_get_error());
        // Added to, never reset here, so the starting value is the caller's. Relaxed order is
        // enough, since these atomics guard no other data.
        done.fetch_add(n, std::memory_order_relaxed);
        // Tested only after a block: an empty file gives its digests even when cancel is set,
        // while a request seen after the last block still discards the work.
        if (cancel.load(std::memory_order_relaxed))
            return failed(FileDigests::Cancelled, 0);
    }

    unsigned char md5Value[EVP_MAX_MD_SIZE];
    unsigned char sha1Value[EVP_MAX_MD_SIZE];
    unsigned md5Length = 0, sha1Length = 0;
    if (!EVP_DigestFinal_ex(md5Ctx.get(), md5Value, &md5Length) || !EVP_DigestFinal_ex(sha1Ctx.get(), sha1Value, &sha1Length))
        return failed(FileDigests::SetupFailed, ERR_get_error());
    FileDigests r;
    r.md5 = hexUpper(md5Value, md5Length);
    r.sha1 = hexUpper(sha1Value, sha1Length);
    return r;
}

} // namespace platform
