// CFileWarn: "Confirm Replace File?", the question before an existing target is replaced, with both
// files' sizes and times. Its buttons and answers are those of CFileDelete.
#pragma once

#include "fileops/cfiledelete.h"

#include "platform/fileio.h"

class CFileWarn : public CFileDelete
{
    Q_OBJECT
public:
    explicit CFileWarn(QWidget *parent = nullptr);

    // "1,048,576 bytes, 2012-05-04 17:30:00": the size and local last-write time of a file.
    static QString Facts(const platform::FileInfo &info);

protected:
    void OnInitDialog() override;
};
