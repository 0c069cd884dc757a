// Small helpers that several test folders share.
#pragma once

#include <QFile>
#include <QTest>

#include <atomic>
#include <thread>

// Writes a file for a test, made executable by its owner when asked; false when it cannot.
inline bool writeTestFile(const QString &path, const QByteArray &content, bool executable = false)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        return false;
    f.close();
    return !executable || f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Runs a blocking call (a second program's side of a conversation) on a thread of its own while
// this thread keeps handling events, and returns its result. The call must end by itself.
template<class F>
auto callOnOtherThread(F call)
{
    std::atomic<bool> done = false;
    decltype(call()) result{};
    std::thread t([&] {
        result = call();
        done = true;
    });
    while (!done)
        QTest::qWait(5);
    t.join();
    return result;
}
