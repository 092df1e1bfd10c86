#pragma once

// The program a saved workbook is handed to, as the tests see it: no
// program starts, the paths are recorded, and the opening can be told to
// fail as a desktop without a program for workbooks does.

#include "widgets/excelwriter.h"

#include <QString>
#include <QStringList>

namespace kordel::test {

class RecordingOpener : public FileOpener
{
public:
    bool open(const QString &path) override
    {
        opened.append(path);
        return succeeds;
    }

    // Forgets the paths and succeeds again.
    void clear()
    {
        opened.clear();
        succeeds = true;
    }

    QStringList opened; // every path handed over, in order
    bool succeeds = true;
};

// Hands every workbook saved while it lives to `opener`, and afterwards to
// the opener installed before (the desktop's when there was none).
class InstalledOpener
{
public:
    explicit InstalledOpener(FileOpener &opener) : m_before(ExcelWriter::fileOpener())
    {
        ExcelWriter::setFileOpener(&opener);
    }
    ~InstalledOpener() { ExcelWriter::setFileOpener(&m_before); }
    InstalledOpener(const InstalledOpener &) = delete;
    InstalledOpener &operator=(const InstalledOpener &) = delete;

private:
    FileOpener &m_before;
};

} // namespace kordel::test
