// The program: the application object's start-up, the event loop, its exit.
#include "app/cdovraneapp.h"
#include "platform/openfiles.h"

#include <QApplication>
#include <QIcon>

#include <clocale>

int main(int argc, char *argv[])
{
    // Before any thread runs: the copy, move and delete walks and their helpers need descriptors.
    platform::raiseOpenFileLimit();
    // The desktop's style and palette apply as they are, and so does -style: nothing is forced here.
    QApplication app(argc, argv);
    // QApplication has taken the C locale from the environment: numbers would get decimal commas and
    // library messages would be translated.
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_MESSAGES, "C");
    CDovraneApp::SetIdentity();

    CDovraneApp theApp;
    int code = 0;
    if (theApp.InitInstance())
        code = app.exec();
    return theApp.ExitInstance(code);
}
