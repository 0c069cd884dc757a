// CImgDlg: the image viewer, a borderless black window laid exactly over the main window. It shows
// one picture at a time, fitted, turned and colour-corrected, with the file's path above it and two
// columns of file facts and metadata below it; Left, Right and the mouse buttons step through the
// folder's images, Esc and Enter close it.
//
// The viewer knows no panel: the command that opens it hands it a function that gives the path of the
// first selected image (step 0), the next one (+1) or the previous one (-1), empty when there is none.
#pragma once

#include "platform/imaging/cximage.h"
#include "viewer/tagimginfo.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class ColourConversion;
class QLabel;

// The metadata keys a load reads and the label of each row of values, rebuilt by every viewer as it
// opens (BuildImgInfoLists) and kept for the whole run.
extern QStringList g_ImgInfoKeys;
extern int g_ImgInfoKeyCount;
extern QStringList g_ImgInfoLabels;
extern int g_ImgInfoLabelCount;
void BuildImgInfoLists();

// Control ids of the viewer's template.
enum ImgDlgControl : int {
    IDC_IMG_NAME = 1066,    // the full path of the shown file
    IDC_IMG_LABELS = 1068,  // label column
    IDC_IMG_VALUES = 1069,  // value column
};

class CImgDlg : public QDialog
{
    Q_OBJECT
public:
    using NextImagePathFn = std::function<QString(int step)>;

    CImgDlg();
    ~CImgDlg() override;

    // Shows the first image that nextImagePath(0) names and runs the viewer modally. Returns IDCANCEL
    // when the viewer closes by Esc or a failed load (at once, without showing itself, when the first
    // image cannot be loaded), IDOK when Enter ends it.
    int Run(NextImagePathFn nextImagePath);

    // Shows the image for the step: 0 the first selected file, +1 the next, -1 the previous image.
    // A refused load is reported and closes the viewer (false).
    bool ShowImage(int step);

    // Loads one file into the picture: metadata and display texts, pixels, then the fit, the quarter
    // turn, 24 bits and the colour conversion. False when the load is refused (the file kind is not
    // recognised or its metadata cannot be read); info.strError then says why.
    bool LoadImageFile(tagIMGINFO &info);

    // The picture as it will be painted.
    const CxImage &Image() const { return m_Image; }

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void reject() override;

private:
    void OnInitDialog();
    // The dialog keys: Left and Right step unless Ctrl or Alt is held. True when handled.
    bool PreTranslateMessage(QKeyEvent *e);
    void OnRButtonDown();
    void OnLButtonDown();
    void OnOK();
    void OnCancel();

    // The main window's rectangle, which the viewer covers; the screen's when there is no main window.
    QRect FrameRect() const;
    // Frees an embedded profile block that the picture holds and clears its three members.
    void ReleaseIccProfile();
    // The second half of a load: fit, turn, 24 bits, colour conversion.
    void FitTurnAndConvert(tagIMGINFO &info, const QString &orientation, ColourConversion &conversion);

    NextImagePathFn m_NextImagePath;
    CxImage m_Image;  // reused by every step
    QImage m_Bitmap;  // the picture for painting, made on the first paint after a load
    QLabel *m_pName = nullptr;
    QLabel *m_pLabels = nullptr;
    QLabel *m_pValues = nullptr;
    bool m_bEnded = false;
};
