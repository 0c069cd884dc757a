#include "platform/mappedfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t g_busErrors = 0;
void countBusError(int) { g_busErrors = g_busErrors + 1; }

// The wait status of a child process that runs body and exits with what it returns; one that hangs
// ends by SIGALRM.
int inChild(const std::function<int()> &body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(10);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

} // namespace

class tst_MappedFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return f.fileName();
    }

private slots:
    // A bus error that is no read of a lost page of ours goes where it went before a file was mapped:
    // one another process sends (or the process raises) to the handler there was before, or to the
    // default action, which ends the process, or nowhere when it was ignored; a fault of a mapping not
    // ours ends the process. Our handler stays for our mappings all the same. In a child process each,
    // whose handler is installed there for the first time: this runs before any test here maps a file.
    void busErrorsNotOursGoOn_data()
    {
        QTest::addColumn<QString>("before");    // "handler", "ignored" or "default"
        QTest::addColumn<QString>("error");     // "kill", "queued" or "foreign fault"
        QTest::addColumn<bool>("survives");
        QTest::newRow("kill, to the handler before") << "handler" << "kill" << true;
        QTest::newRow("queued, to the handler before") << "handler" << "queued" << true;
        QTest::newRow("kill, ignored") << "ignored" << "kill" << true;
        QTest::newRow("kill, default action") << "default" << "kill" << false;
        QTest::newRow("queued, default action") << "default" << "queued" << false;
        QTest::newRow("fault of a mapping not ours") << "default" << "foreign fault" << false;
    }
    void busErrorsNotOursGoOn()
    {
        QFETCH(QString, before);
        QFETCH(QString, error);
        QFETCH(bool, survives);
        const long page = ::sysconf(_SC_PAGESIZE);
        const QString ours = write("ours.bin", QByteArray(int(page) * 4, char(7)));
        const QString foreign = write("foreign.bin", QByteArray(int(page) * 4, char(7)));
        const QByteArray foreignName = QFile::encodeName(foreign);
        enum { kNotFirst = 70, kLost = 71, kNotPassedOn = 72, kNoZeros = 73, kSurvived = 74 };
        const int status = inChild([&]() -> int {
            struct sigaction action = {};
            action.sa_handler = before == "handler" ? countBusError : before == "ignored" ? SIG_IGN : SIG_DFL;
            sigemptyset(&action.sa_mask);
            ::sigaction(SIGBUS, &action, nullptr);
            const platform::MappedFile file(ours);
            struct sigaction now = {};
            ::sigaction(SIGBUS, nullptr, &now);
            if (!(now.sa_flags & SA_SIGINFO))
                return kNotFirst;  // a handler of ours from earlier in this process
            if (error == "foreign fault") {
                const int fd = ::open(foreignName.constData(), O_RDONLY);
                const auto *p = static_cast<const volatile uint8_t *>(::mmap(nullptr, size_t(page) * 4, PROT_READ, MAP_PRIVATE, fd, 0));
                if (::truncate(foreignName.constData(), 0) != 0)
                    return kLost;
                return p[page * 2] == 0 ? kSurvived : kSurvived + 1;
            }
            for (int n = 1; n <= 2; ++n) {
                if (error == "kill")
                    ::kill(::getpid(), SIGBUS);
                else
                    ::sigqueue(::getpid(), SIGBUS, sigval{});
                if (before == "handler" && g_busErrors != n)
                    return g_busErrors == 0 ? kLost : kNotPassedOn;
                if (before == "default")
                    return kSurvived;
            }
            // Our mapping is still looked after, and its fault is not handed on.
            const QByteArray name = QFile::encodeName(ours);
            if (::truncate(name.constData(), page) != 0 || file.data()[page * 2] != 0 || !file.damaged())
                return kNoZeros;
            return before == "handler" && g_busErrors != 2 ? kNotPassedOn : 0;
        });
        if (WIFEXITED(status) && WEXITSTATUS(status) == kNotFirst)
            QSKIP("the handler was installed earlier in this process");
        if (survives)
            QCOMPARE(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status), 0);
        else
            QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS,
                     qPrintable(QStringLiteral("exit %1, signal %2").arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1)
                                    .arg(WIFSIGNALED(status) ? WTERMSIG(status) : 0)));
    }

    void bytesAndKinds()
    {
        const QByteArray bytes = QByteArray(100000, 'x') + "end";
        const platform::MappedFile file(write("a.bin", bytes));
        QCOMPARE(file.status(), platform::RegularFileRead::Ok);
        QVERIFY(file.isMapped());
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(file.data()), qsizetype(file.size())), bytes);
        QVERIFY(!file.damaged());

        const platform::MappedFile empty(write("empty.bin", QByteArray()));
        QCOMPARE(empty.status(), platform::RegularFileRead::Ok);
        QCOMPARE(empty.size(), size_t(0));

        QCOMPARE(platform::MappedFile(m_dir.filePath("missing")).status(), platform::RegularFileRead::OpenFailed);
        QCOMPARE(platform::MappedFile(m_dir.path()).status(), platform::RegularFileRead::NotRegular);
        const QString fifo = m_dir.filePath("fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(platform::MappedFile(fifo).status(), platform::RegularFileRead::NotRegular);  // at once
    }

    // A file cut short by another program while it is mapped: its lost pages read as zeros instead
    // of ending the process, and the mapping says it was damaged.
    void truncatedWhileMapped()
    {
        const long page = ::sysconf(_SC_PAGESIZE);
        const QString path = write("b.bin", QByteArray(int(page) * 8, char(7)));
        const platform::MappedFile file(path);
        QVERIFY(file.isMapped());
        QVERIFY(QFile::resize(path, page));
        QCOMPARE(int(file.data()[0]), 7);
        QVERIFY(!file.damaged());
        const uint8_t *lost = file.data() + page * 3;
        QVERIFY(std::all_of(lost, lost + page, [](uint8_t b) { return b == 0; }));
        QCOMPARE(int(file.data()[page * 7 + 5]), 0);
        QVERIFY(file.damaged());
        const platform::MappedFile other(write("c.bin", "abc"));
        QVERIFY(!other.damaged());  // the mark is the damaged file's alone
    }
};

QTEST_MAIN(tst_MappedFile)
#include "tst_mappedfile.moc"
