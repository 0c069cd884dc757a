// ColourConversion: one load's conversion of the picture from its own colour profile to the monitor's.
// Opening the profiles and building the Little CMS transform is the slow part and needs nothing of the
// pixels, so Start does it on a worker thread while the viewer fits and turns the picture; Apply then
// waits for it and converts the rows.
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

    // Takes over the embedded profile block (malloc'ed; null when there is none) and starts the work:
    // the source profile from the block when hasProfile (the block is freed right after, whether it
    // opened or not), else sRGB; the monitor profile from monitorPath (narrowed), else sRGB; and, for
    // a picture of 3 components, the transform between them unless both call themselves sRGB.
    void Start(uint8_t *profile, uint32_t profileSize, bool hasProfile, const QByteArray &monitorPath, int components);

    // Waits for the work; false when the monitor profile could not be opened.
    bool MonitorProfileOpened();

    // Converts every row of a 24-bit picture in place when there is a transform; nothing otherwise.
    void Apply(CxImage &image);

private:
    struct Handles {
        void *source = nullptr;
        void *destination = nullptr;
        void *transform = nullptr;
        bool monitorOpened = false;
    };
    static Handles Prepare(uint8_t *profile, uint32_t profileSize, bool hasProfile, QByteArray monitorPath,
                           int components);
    const Handles &Wait();

    std::future<Handles> m_Work;
    Handles m_Handles;
    bool m_bDone = false;
};
