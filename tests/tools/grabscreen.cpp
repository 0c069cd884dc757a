// Saves the whole X screen (the root window) as a PNG, so that end-to-end tests can keep and look
// at what the user would see, without an image package of their own; and reads pixels of such a
// picture back, one "R G B" line (decimal) for each point, so that they can check what was drawn.
//   grabscreen OUT.png
//   grabscreen --pixels IN.png X,Y [X,Y ...]
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

namespace {

int printPixels(int argc, char *argv[])
{
    const QImage shot(QString::fromLocal8Bit(argv[2]));
    if (shot.isNull()) {
        std::fprintf(stderr, "grabscreen: cannot read %s\n", argv[2]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        int x = -1, y = -1;
        if (std::sscanf(argv[i], "%d,%d", &x, &y) != 2 || !shot.valid(x, y)) {
            std::fprintf(stderr, "grabscreen: %s is no point of the picture\n", argv[i]);
            return 1;
        }
        const QRgb c = shot.pixel(x, y);
        std::printf("%d %d %d\n", qRed(c), qGreen(c), qBlue(c));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 4 && qstrcmp(argv[1], "--pixels") == 0) {
        // No display is needed to read a file.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return printPixels(argc, argv);
    }
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: grabscreen OUT.png | grabscreen --pixels IN.png X,Y...\n");
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "grabscreen: no screen\n");
        return 1;
    }
    const QPixmap shot = screen->grabWindow(0);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "grabscreen: cannot grab or save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
