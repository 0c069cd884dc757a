#include "platform/digest.h"

#include "platform/blockring.h"
#include "platform/names.h"
#include "platform/regularfile.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <thread>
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

    // Only a regular file has digests: a folder opens for reading on Linux and reads as an error, a
    // named pipe would hold the open (and then every read) until a writer came, and a device may
    // never end. None of them is waited on.
    int openError = 0;
    const Fd fd(openRegularFd(path, openError));
    if (fd.get() < 0)
        return failed(FileDigests::OpenFailed, unsigned(openError));
    struct stat st;
    if (fstat(fd.get(), &st) != 0)
        return failed(FileDigests::OpenFailed, unsigned(errno));
    size.store(int64_t(st.st_size), std::memory_order_relaxed);

    // This thread reads; MD5 and SHA-1 each hash on a thread of their own, from the same blocks. So
    // the time is that of the slower digest alone, not the sum of both.
    BlockRing ring(kDigestRingSlots, kDigestBlockSize, 2);
    // Written only by its hashing thread, read here after the join. OpenSSL's error queue is per
    // thread, so a failure's code is taken where it happened.
    bool updated[2] = {true, true};
    unsigned long updateError[2] = {0, 0};
    EVP_MD_CTX *const contexts[2] = {md5Ctx.get(), sha1Ctx.get()};
    const auto hash = [&](unsigned c) {
        const unsigned char *data;
        size_t length;
        while (ring.nextBlock(c, data, length)) {
            if (updated[c] && !EVP_DigestUpdate(contexts[c], data, length)) {
                updated[c] = false;
                updateError[c] = ERR_get_error();
            }
            ring.release(c);
        }
    };
    FileDigests::Status outcome = FileDigests::Ok;
    unsigned long readError = 0;
    {
        std::jthread hashers[2];
        try {
            hashers[0] = std::jthread(hash, 0u);
            hashers[1] = std::jthread(hash, 1u);
        } catch (const std::system_error &e) {
            ring.stop(); // before the join of a thread already started
            return failed(FileDigests::SetupFailed, unsigned(e.code().value()));
        }
        const DigestReadFunction &reader = read ? read : DigestReadFunction(readRetrying);
        for (;;) {
            unsigned char *buffer = ring.nextFree();
            const ssize_t n = reader(fd.get(), buffer, kDigestBlockSize);
            if (n < 0) {
                readError = unsigned(errno);
                ring.stop();
                outcome = FileDigests::ReadFailed;
                break;
            }
            ring.publish(size_t(n));
            if (n == 0)
                break;
            done.fetch_add(n, std::memory_order_relaxed);
            if (cancel.load(std::memory_order_relaxed)) {
                ring.stop();
                outcome = FileDigests::Cancelled;
                break;
            }
        }
    } // the hashers have finished every block published before the end
    if (outcome == FileDigests::ReadFailed)
        return failed(outcome, readError);
    // A cancel that came after the last block still leaves the digests empty: the user asked for
    // none, and the dialog shows the cancel.
    if (outcome == FileDigests::Cancelled || cancel.load(std::memory_order_relaxed))
        return failed(FileDigests::Cancelled, 0);
    if (!updated[0] || !updated[1])
        return failed(FileDigests::SetupFailed, updated[0] ? updateError[1] : updateError[0]);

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
