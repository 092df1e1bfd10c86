#pragma once

#include "widgets/workbook.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

class QWidget;

namespace kordel {

// Hands a saved workbook to the user. Tests install a double so that no
// program is started.
class FileOpener
{
public:
    virtual ~FileOpener() = default;

    // True when a program was started for the file.
    virtual bool open(const QString &path) = 0;
};

// Opens the file with the desktop's default program for .xlsx files.  A
// launcher that starts is not yet a file shown: the desktop must name a
// program for the workbook type (`xdg-mime query default`), and the
// launcher (`xdg-open`) must report success.
class DesktopFileOpener : public FileOpener
{
public:
    explicit DesktopFileOpener(QString mimeTool = QStringLiteral("xdg-mime"),
                               QString launcher = QStringLiteral("xdg-open"));
    bool open(const QString &path) override;

    static const QString workbookType; // the MIME type of .xlsx files

private:
    QString m_mimeTool;
    QString m_launcher;
};

// The exports of the client: where and under which name a workbook is
// saved, how it is handed to the user, and what the user is told when that
// fails.  The sheets themselves are written as data through the report
// layer (report::exportXlsx, report::writeSheet over a Workbook); the
// writer then saves and opens the workbook with saveAndOpen().
class ExcelWriter
{
public:
    explicit ExcelWriter(QWidget *parent = nullptr);
    ExcelWriter(const ExcelWriter &) = delete;
    ExcelWriter &operator=(const ExcelWriter &) = delete;

    // Saves a written workbook as "<export name> <subject> <date time>.xlsx"
    // in the output folder, never replacing a file the user has, and opens
    // it.  A failed cell write is told first (the first failed cell); the
    // workbook is saved all the same.  False when nothing could be saved (a
    // workbook not started, without a sheet, already saved, or a folder that
    // cannot be written); the user has been told.  The workbook is finished
    // afterwards.
    bool saveAndOpen(Workbook &book);

    // First part of the saved file's name, what the export is, e.g. "Цены",
    // "Табель сделка".
    void setExportName(const QString &name);
    QString exportName() const { return m_exportName; }
    // What the file holds and for when, after the export name: a sheet's
    // month ("Март 2025"), a report's period; empty (the default) for none.
    void setSubject(const QString &subject);
    QString subject() const { return m_subject; }
    // Where workbooks are saved; defaultOutputFolder() until set.
    void setOutputFolder(const QString &folder);
    QString outputFolder() const;
    // Time stamp of the saved file's name; an invalid time (the default)
    // means the time of saving.
    void setSaveTime(const QDateTime &time) { m_saveTime = time; }
    // "<export name> <subject> <date time>" as the next file would be named,
    // without the folder, a copy number and ".xlsx".
    QString fileStem(const QDateTime &time) const;

    // "Табель" in the user's documents folder.
    static QString defaultOutputFolder();

    // Replaces the opener of saved workbooks; nullptr brings back the desktop.
    static void setFileOpener(FileOpener *opener);
    static FileOpener &fileOpener();

private:
    QString moveToOutputFolder(Workbook &book) const;
    void reportOpenError() const;

    QPointer<QWidget> m_parent;
    QString m_exportName;
    QString m_subject;
    QString m_outputFolder;
    QDateTime m_saveTime;
};

} // namespace kordel
