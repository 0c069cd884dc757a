// CXImageList: the pictures of the file list and the folder tree, cut from bitmap 131 (a strip of
// 16 x 16 images, pure green transparent). Screens of more than one device pixel a pixel get the same
// pictures drawn as shapes (bitmap131.svg), rendered at their density.
#pragma once

#include <QList>
#include <QPixmap>

class CXImageList
{
public:
    enum Image : int {
        IMG_PROGRAM = 0,     // files ending in .exe, .cmd or .bat
        IMG_FILE = 1,        // every other file
        IMG_BLANK = 2,
        IMG_WARNING = 3,
        IMG_PARENT = 4,      // the list's parent row
        IMG_FOLDER = 5,      // folders in the list and the tree
        IMG_FOLDER_PLUS = 6,
        IMG_OPEN_FOLDER = 7, // the tree's selected folder
        IMG_OPEN_PLUS = 8,
        IMG_OPEN_MINUS = 9,
        IMG_FOLDER_MINUS = 10,
        IMG_FOLDER_LINK = 11,
        IMG_OPEN_LINK = 12,
        IMG_DRIVE = 13,      // the tree's volume root
        IMG_COUNT = 14,
    };
    static constexpr int kSize = 16;

    // The image at index, 16 x 16 pixels at the given device pixel ratio, or a null pixmap for an
    // index outside the strip. Made once for each ratio, on first use, on the user-interface thread.
    static const QPixmap &Get(int index, qreal devicePixelRatio = 1.0);
};
