// CXDragState: what a running drag between the panels knows: where it came from, what the last
// feedback showed (window, kind, row or item, Shift, text), and which cursor goes with a target.
// It holds no widget, so the feedback rules can be tested alone; CXDragDrop carries them out.
#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>

// The drag cursors, by their resource numbers; 0 stands for the forbidden cursor.
enum DragCursorId : int {
    DRAG_CURSOR_FORBIDDEN = 0,
    DRAG_CURSOR_MOVE_ONE = 800,
    DRAG_CURSOR_COPY_ONE = 801,
    DRAG_CURSOR_MOVE_SEVERAL = 802,
    DRAG_CURSOR_COPY_SEVERAL = 803,
};

class CXDragState
{
public:
    // What lies under the cursor: a folder tree, a file list, or anything else.
    enum Kind : int { KIND_OTHER = 0, KIND_TREE = 1, KIND_LIST = 2 };

    struct Hover
    {
        QPointer<QObject> window;    // the tree or list view (or other widget) under the cursor
        int kind = KIND_OTHER;
        int row = -1;                // list row, -1 for none
        QPersistentModelIndex item;  // tree item
        bool shift = false;
        QString folder;              // the target folder, ending with '/'; empty over other windows
        bool folderRow = false;      // a list row that stands for a folder: it is drop-highlighted
    };

    // A new drag from source: a list drag counts the records it collected, a tree drag always
    // carries one folder. The last feedback is forgotten, so that the first move of this drag always
    // shows its own target and never compares against what an earlier drag left behind.
    void Begin(QObject *source, bool fromList, qsizetype recordCount);
    // The button went up: the drag is over (the last feedback stays readable for the drop).
    void End();

    bool Dragging() const { return m_bDragging; }
    QObject *Source() const { return m_pSource; }
    bool FromList() const { return m_bFromList; }
    const Hover &Last() const { return m_Last; }
    const QString &FeedbackText() const { return m_strFeedback; }

    // Whether the feedback for hover differs from the last one shown: another window, anything that
    // is neither tree nor list, or another item or row or Shift state.
    bool Changes(const Hover &hover) const;
    // Makes hover the last feedback and returns the one before it, whose highlight goes.
    Hover Store(const Hover &hover);

    // "Copy to: " or, with Shift, "Move to: ", then the target folder.
    static QString TextFor(const QString &folder, bool shift);
    // The cursor for a target kind: copy or move (Shift), of one item or of several (a list drag
    // of more than one record); forbidden over anything that is neither a tree nor a list.
    int CursorFor(int kind, bool shift) const;

private:
    bool m_bDragging = false;
    QPointer<QObject> m_pSource;
    bool m_bFromList = false;
    qsizetype m_nRecords = 0;
    bool m_bFresh = true; // no feedback shown yet in this drag
    Hover m_Last;
    QString m_strFeedback;
};
