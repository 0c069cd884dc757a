// ColourConversion: one load's conversion of the picture from its own colour profile to the monitor's.
// Opening the profiles and building the Little CMS transform is the slow part and needs nothing of the
// pixels, so it runs on a worker thread: started from the profile that the file's metadata carries
// while the decoder reads the pixels, checked against the profile the decoder found, and done again
// from that one only when the two differ. Apply then converts the rows.
#pragma once

#include <QByteArray>
#include <QString>

#include <future>

class CxImage;

class ColourConversion
{
public:
    ColourConversion() = default;
    ~ColourConversion();
    ColourConversion(const ColourConversion &) = delete;
    ColourConversion &operator=(const ColourConversion &) = delete;

    // Starts the work for the expected source profile (its bytes; sRGB when hasProfile is false) and
    // the monitor's profile file (sRGB when it cannot be opened).
    void Start(const QByteArray &profile, bool hasProfile, const QString &monitorPath);

    // Takes over the picture's own profile block (malloc'ed, or null) and frees it. The source is
    // that block when hasProfile and the block is there, else sRGB; when that is not what Start
    // expected, the work is done again.
    void Confirm(uint8_t *profile, uint32_t profileSize, bool hasProfile);

    // Waits for the work; false when the monitor profile could not be opened.
    bool MonitorProfileOpened();
    const QString &MonitorPath() const { return m_MonitorPath; }

    // Converts every row of a 24-bit picture of 3 components in place, unless both profiles call
    // themselves sRGB or there is no transform between them.
    void Apply(CxImage &image, int components);

private:
    struct Handles {
        void *source = nullptr;
        void *destination = nullptr;
        void *transform = nullptr;
        bool monitorOpened = false;
    };
    static Handles Prepare(QByteArray profile, bool hasProfile, QByteArray monitorPath);
    static void Close(const Handles &h);
    const Handles &Wait();

    // All of these belong to the caller's thread: the worker gets copies of the bytes and the path
    // and hands its handles back through the future.
    QByteArray m_Profile;
    bool m_bHasProfile = false;
    QString m_MonitorPath;
    std::future<Handles> m_Work;
    Handles m_Handles;
    bool m_bDone = false;
};
