// tagIMGINFO: one load request of the image viewer and what the load found, built by the viewer
// dialog on its stack for each step through a folder's pictures.
#pragma once

#include <QString>
#include <QStringList>

struct tagIMGINFO {
    QString strPath;        // in: the file's full path
    int nMaxWidth = 0;      // in: the widest picture allowed after the fit, also the JPEG decoding target
    int nMaxHeight = 0;     // in: the highest picture allowed
    int nWidth = 0;         // out: the size as shown, after fit and turn
    int nHeight = 0;
    QStringList aValues;    // in: one empty text per viewer label; out: the value of each label row
    QString strError;       // in: empty; out: the last error of the load, shown after the path
};
