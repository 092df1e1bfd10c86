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
