#pragma once

#include "widgets/workbook.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <memory>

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
//
// The cell-by-cell protocol of the windows not yet moved to the report
// layer goes on working over the same workbook code: open() with an empty
// file name, optionally setVisible(false), write the cells (sheet 1), then
// setVisible(true), which saves and opens the workbook.  Its results are 1
// when done and -1 when failed; the writer has already told the user why.
class ExcelWriter
{
public:
    explicit ExcelWriter(QWidget *parent = nullptr);
    ~ExcelWriter();
    ExcelWriter(const ExcelWriter &) = delete;
    ExcelWriter &operator=(const ExcelWriter &) = delete;

    // Saves a written workbook as "<export name> <subject> <date time>.xlsx"
    // in the output folder, never replacing a file the user has, and opens
    // it.  A failed cell write is told first (the first failed cell); the
    // workbook is saved all the same.  False when nothing could be saved;
    // the user has been told.  The workbook is finished afterwards.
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

    // The cell-by-cell protocol.
    //
    // Starts a new workbook with one sheet; an unsaved workbook of an earlier
    // export is dropped. Existing workbooks cannot be edited: a non-empty
    // file name fails.
    int open(const QString &fileName);
    // false does nothing. true saves the workbook under a new name and opens
    // it; the workbook is finished afterwards. Without a workbook: nothing.
    int setVisible(bool visible);
    // How the sheet of the open workbook prints (fit to one page wide and
    // numbered pages unless changed).
    void setPrintSetup(const PrintSetup &setup);
    // The value only. A plain number text is written as a number.  Every
    // column of the saved sheet is as wide as its widest text.
    int writeCell(int sheet, int column, int row, const QString &text);
    // The value with the text format "@" (always a string) and the bold flag,
    // which is always set, true or false.  Auto-fit is what every column gets
    // anyway.
    int writeFormattedCell(int sheet, int column, int row, const QString &text, bool textFormat, bool autoFit,
                           bool bold);
    // A bold or plain text that runs on over the empty cells beside it (a
    // title, a group name): written as a formatted cell, but it leaves its
    // column as wide as the column's other texts make it.
    int writeSpanningCell(int sheet, int column, int row, const QString &text, bool bold);

private:
    int write(int sheet, int column, int row, const QString &text, const CellOptions &options);
    QString moveToOutputFolder(Workbook &book) const;
    void reportWriteError(int sheet, int column, int row, const QString &caption) const;
    void reportOpenError() const;

    QPointer<QWidget> m_parent;
    std::unique_ptr<Workbook> m_book;
    Worksheet *m_sheet = nullptr;
    QString m_exportName;
    QString m_subject;
    QString m_outputFolder;
    QDateTime m_saveTime;
};

} // namespace kordel
