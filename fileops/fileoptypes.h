// The file-operation engine's kinds, questions and answers, shared by the engine, its dialogs and the
// panel commands that start an operation.
#pragma once

// The operation.
enum FileOpKind : int {
    FILEOP_DELETE = 1,
    FILEOP_COPY = 2,
    FILEOP_MOVE = 3,
};

// The question put to the user.
enum AskKind : int {
    ASK_FILE_ERROR = 1,        // a step failed; the engine's last error holds the errno
    ASK_DELETE_READ_ONLY = 2,  // the file to delete is read-only
    ASK_REPLACE = 3,           // the target file exists
    ASK_REPLACE_READ_ONLY = 4, // the existing target is read-only
    ASK_DELETE = 5,            // every file to delete, until Yes to All
};

// The answer: the end codes of the conflict dialogs.
enum AskAnswer : int {
    ANSWER_RETRY = 2,
    ANSWER_ABORT = 3,
    ANSWER_IGNORE = 4,
    ANSWER_IGNORE_ALL = 5,
    ANSWER_NO = 6,
    ANSWER_YES = 7,
    ANSWER_YES_TO_ALL = 8,
};

// The notices the engine gives the panels that show the same volume.
enum PanelNotice : int {
    WM_ITEM_REMOVED = 0x0400 + 7,
    WM_FOLDER_CREATED = 0x0400 + 9,
};
