// CFileOpAsker: how the file-operation engine puts its questions to the user. The progress dialog
// answers through the conflict dialogs; tests answer from a script.
#pragma once

class CFileOpAsker
{
public:
    virtual ~CFileOpAsker() = default;
    // Called on the engine's worker thread with an AskKind; returns an AskAnswer. The engine has
    // written everything the question shows before it asks and changes nothing until the answer.
    virtual int AskUser(int askKind) = 0;
};
