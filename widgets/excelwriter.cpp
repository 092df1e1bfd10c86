#include "widgets/excelwriter.h"

#include "widgets/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <utility>

using namespace Qt::StringLiterals;

namespace kordel {

namespace {

FileOpener *installedOpener = nullptr;

// The name becomes part of a file name.
QString fileNamePart(QString name)
{
    for (QChar &c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|')
            c = u'_';
    }
    return name;
}

} // namespace

const QString DesktopFileOpener::workbookType =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s;

DesktopFileOpener::DesktopFileOpener(QString mimeTool, QString launcher)
    : m_mimeTool(std::move(mimeTool)), m_launcher(std::move(launcher))
{}

bool DesktopFileOpener::open(const QString &path)
{
    // Without a program for workbooks the launcher fails ("no method
    // available"), sometimes only after showing nothing at all.
    QProcess query;
    query.start(m_mimeTool, {u"query"_s, u"default"_s, workbookType});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    if (QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed().isEmpty())
        return false;

    auto *launcher = new QProcess;
    launcher->start(m_launcher, {path});
    if (!launcher->waitForStarted(5000)) {
        delete launcher;
        return false;
    }
    // The launcher hands the file over and ends; one still running after a
    // while is the program itself, showing the file: it is left to run.
    if (!launcher->waitForFinished(5000)) {
        QObject::connect(launcher, &QProcess::finished, launcher, &QObject::deleteLater);
        return true;
    }
    const bool opened = launcher->exitStatus() == QProcess::NormalExit && launcher->exitCode() == 0;
    delete launcher;
    return opened;
}

ExcelWriter::ExcelWriter(QWidget *parent) : m_parent(parent), m_exportName(u"Книга"_s) {}

ExcelWriter::~ExcelWriter() = default;

bool ExcelWriter::saveAndOpen(Workbook &book)
{
    if (!book.isValid() || book.sheets().isEmpty()) {
        reportOpenError();
        return false;
    }
    // The export went on past a cell it could not write; the user hears of
    // the first.
    if (book.hasWriteErrors())
        MessageService::current().inform(m_parent, book.errorString(), u"Ошибка Microsoft Excel"_s,
                                         MessageIcon::Error);
    const QString saved = book.close() ? moveToOutputFolder(book) : QString();
    if (saved.isEmpty()) {
        reportOpenError();
        return false;
    }
    if (!fileOpener().open(saved)) {
        // No program to show it (no desktop session): the user still gets the file.
        MessageService::current().inform(m_parent, u"Файл сохранён: "_s + QDir::toNativeSeparators(saved),
                                         u"Excel"_s, MessageIcon::Information);
    }
    return true;
}

int ExcelWriter::open(const QString &fileName)
{
    m_book.reset();
    m_sheet = nullptr;
    // There is no spreadsheet program to open an existing workbook with.
    if (!fileName.isEmpty()) {
        reportOpenError();
        return -1;
    }
    auto book = std::make_unique<Workbook>();
    Worksheet *sheet = book->isValid() ? book->addSheet() : nullptr;
    if (!sheet) {
        reportOpenError();
        return -1;
    }
    m_book = std::move(book);
    m_sheet = sheet;
    return 1;
}

int ExcelWriter::setVisible(bool visible)
{
    // Hiding served to keep the spreadsheet program from redrawing while
    // writing; a file being written has nothing to hide.
    if (!visible || !m_book)
        return 1;
    // Whatever happens, this workbook is finished.
    const std::unique_ptr<Workbook> book = std::move(m_book);
    m_sheet = nullptr;
    return saveAndOpen(*book) ? 1 : -1;
}

void ExcelWriter::setPrintSetup(const PrintSetup &setup)
{
    if (m_sheet)
        m_sheet->setPrintSetup(setup);
}

int ExcelWriter::writeCell(int sheet, int column, int row, const QString &text)
{
    return write(sheet, column, row, text, CellOptions{});
}

int ExcelWriter::writeFormattedCell(int sheet, int column, int row, const QString &text, bool textFormat,
                                    bool autoFit, bool bold)
{
    Q_UNUSED(autoFit); // every column is fitted at save
    CellOptions options;
    options.bold = bold;
    options.kind = textFormat ? CellKind::Text : CellKind::General;
    return write(sheet, column, row, text, options);
}

int ExcelWriter::writeSpanningCell(int sheet, int column, int row, const QString &text, bool bold)
{
    CellOptions options;
    options.bold = bold;
    options.spanning = true;
    return write(sheet, column, row, text, options);
}

int ExcelWriter::write(int sheet, int column, int row, const QString &text, const CellOptions &options)
{
    if (text.isEmpty())
        return 1;
    if (sheet != 1) {
        reportWriteError(sheet, column, row, u"Ошибочный номер листа Microsoft Excel"_s);
        return -1;
    }
    if (!m_sheet || !m_sheet->write(row, column, text, options)) {
        reportWriteError(sheet, column, row, u"Ошибка Microsoft Excel"_s);
        return -1;
    }
    return 1;
}

QString ExcelWriter::fileStem(const QDateTime &time) const
{
    QString stem = m_exportName;
    if (!m_subject.isEmpty())
        stem += u' ' + m_subject;
    return stem + u' ' + time.toString(u"yyyy-MM-dd HH-mm-ss"_s);
}

// Moves the written file to "<file stem>.xlsx" in the output folder, adding
// " (2)", " (3)" rather than replacing a file the user already has. Returns
// the new path, or an empty string when the file could not be placed there.
QString ExcelWriter::moveToOutputFolder(Workbook &book) const
{
    const QString folder = outputFolder();
    if (!QDir().mkpath(folder))
        return {};
    const QDateTime time = m_saveTime.isValid() ? m_saveTime : QDateTime::currentDateTime();
    const QString stem = folder + u'/' + fileStem(time);

    for (int copy = 1; copy < 1000; ++copy) {
        QString candidate = copy == 1 ? QString(stem + u".xlsx"_s)
                                      : QString(stem + u" ("_s + QString::number(copy) + u").xlsx"_s);
        if (QFileInfo::exists(candidate))
            continue;
        if (book.saveAs(candidate))
            return candidate;
        if (!QFileInfo::exists(candidate))
            return {};
        // Another export took the name in the meantime: try the next one.
    }
    return {};
}

void ExcelWriter::reportWriteError(int sheet, int column, int row, const QString &caption) const
{
    const QString text = u"Ошибка при записи: лист "_s + QString::number(sheet) + u", столбец "_s +
                         QString::number(column) + u", строка "_s + QString::number(row);
    MessageService::current().inform(m_parent, text, caption, MessageIcon::Error);
}

void ExcelWriter::reportOpenError() const
{
    messages::error(m_parent, u"Ошибка открытия файла Microsoft Excel."_s);
}

void ExcelWriter::setExportName(const QString &name)
{
    m_exportName = fileNamePart(name);
}

void ExcelWriter::setSubject(const QString &subject)
{
    m_subject = fileNamePart(subject.simplified());
}
void ExcelWriter::setOutputFolder(const QString &folder)
{
    m_outputFolder = folder;
}

QString ExcelWriter::outputFolder() const
{
    return m_outputFolder.isEmpty() ? defaultOutputFolder() : m_outputFolder;
}

QString ExcelWriter::defaultOutputFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return documents + u"/Табель"_s;
}

void ExcelWriter::setFileOpener(FileOpener *opener)
{
    installedOpener = opener;
}

FileOpener &ExcelWriter::fileOpener()
{
    static DesktopFileOpener desktop;
    return installedOpener ? *installedOpener : desktop;
}

} // namespace kordel
