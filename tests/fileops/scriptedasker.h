// A CFileOpAsker that answers from a table instead of a person and keeps a log of every question.
#pragma once

#include "fileops/cfileopasker.h"
#include "fileops/cfileopengine.h"
#include "fileops/fileoptypes.h"

#include <QMap>
#include <QStringList>

#include <functional>

class ScriptedAsker : public CFileOpAsker
{
public:
    explicit ScriptedAsker(CFileOpEngine &engine) : m_engine(engine) { engine.SetAsker(this); }

    // The answer for a kind of question; questions without one are answered Abort.
    QMap<int, int> answers;
    // Overrides the table when set: gets the kind and the current source path.
    std::function<int(int kind, const QString &source)> script;

    struct Question
    {
        int kind;
        QString source;
        QString dest;
        int error;
    };
    QList<Question> log;

    int AskUser(int kind) override
    {
        log.append({kind, m_engine.CurrentSource(), m_engine.CurrentDest(), m_engine.m_dwLastError.load()});
        if (script)
            return script(kind, m_engine.CurrentSource());
        return answers.value(kind, ANSWER_ABORT);
    }

    // The log as "kind:last component of the source" words, for short comparisons.
    QStringList brief() const
    {
        QStringList out;
        for (const Question &q : log) {
            QString s = q.source;
            while (s.size() > 1 && s.endsWith('/'))
                s.chop(1);
            out << QString::number(q.kind) + ':' + s.mid(s.lastIndexOf('/') + 1);
        }
        return out;
    }

private:
    CFileOpEngine &m_engine;
};
