// The program: the application object's start-up, the event loop, its exit.
#include "app/cdovraneapp.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QStyleFactory>

#include <clocale>

namespace {

// One look on every machine, whatever the desktop's theme, so that screenshots compare.
void applyFixedStyle(QApplication &app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QColor window(0xef, 0xef, 0xef);
    QPalette palette(window, window); // button and window colours; the rest derives from them
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7));
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Link, QColor(0x00, 0x00, 0xff));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0xbe, 0xbe, 0xbe));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xbe, 0xbe, 0xbe));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xbe, 0xbe, 0xbe));
    app.setPalette(palette);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // QApplication has taken the C locale from the environment: numbers would get decimal commas and
    // library messages would be translated.
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_MESSAGES, "C");
    QApplication::setApplicationName(QStringLiteral("Dovrane"));
    QApplication::setOrganizationName(QStringLiteral("Brenwick"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/dovrane.svg")));
    applyFixedStyle(app);

    CDovraneApp theApp;
    int code = 0;
    if (theApp.InitInstance())
        code = app.exec();
    return theApp.ExitInstance(code);
}
