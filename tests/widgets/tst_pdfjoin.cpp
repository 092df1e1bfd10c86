// Parts written by QPdfWriter joined into one document: every page in
// order, with its text and its own fonts, read back by poppler's tools.

#include "pdftext.h"
#include "widgets/pdfjoin.h"
#include "widgets/report.h"
#include "widgets/reportpreview.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kordel;

namespace {

// A part of `pages` pages, each naming itself; a landscape part and a part
// in another font have resources of their own.
QByteArray part(const QStringList &pages, const QString &family = u"DejaVu Sans"_s)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    writer.setTitle(u"Отчёт"_s);
    QPainter painter(&writer);
    QFont font(family);
    font.setPointSize(12);
    painter.setFont(font);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(200, 300, pages[i]);
        painter.drawLine(200, 350, 1500, 350);
    }
    painter.end();
    return buffer.data();
}

} // namespace

class PdfJoinTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesInOrder_data()
    {
        QTest::addColumn<QList<QStringList>>("parts");
        QTest::newRow("one part") << QList<QStringList>{{u"Страница один"_s, u"Страница два"_s}};
        QTest::newRow("three parts") << QList<QStringList>{{u"Иванов И.И. 123.45"_s, u"О'Нил 7"_s},
                                                           {u"Петров П.П. 0.50"_s},
                                                           {u"Сидоров 1"_s, u"Сидоров 2"_s, u"Итого: 9"_s}};
    }
    void pagesInOrder()
    {
        QFETCH(QList<QStringList>, parts);
        QList<QByteArray> written;
        QStringList expected;
        for (const QStringList &pages : parts) {
            written << part(pages);
            expected += pages;
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(u"joined.pdf"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(report::detail::joinPdfs(written, file));
        file.close();

        QCOMPARE(test::pdfPageCount(path), expected.size());
        const QStringList pages = test::pdfPages(path);
        QCOMPARE(pages.size(), expected.size());
        for (qsizetype i = 0; i < pages.size(); ++i)
            QCOMPARE(pages[i].simplified(), expected[i]);
        // poppler finds nothing to mend: the table points at every object.
        QProcess check;
        check.start(u"pdfinfo"_s, {path});
        QVERIFY(check.waitForFinished(60000));
        QCOMPARE(check.exitCode(), 0);
        QVERIFY2(check.readAllStandardError().isEmpty(), "pdfinfo had to mend the file");
        QVERIFY(QString::fromUtf8(check.readAllStandardOutput())
                    .contains(QRegularExpression(u"Title: +Отчёт"_s)));
    }

    // A report big enough to be written by several threads reads as the
    // one written page after page: as many pages, every line once, in order,
    // the page numbers of the whole.
    void bigReportWrittenInParts()
    {
        report::Report big;
        big.title = u"Отчет по рабочим"_s;
        big.pageHeader = u"Март 2025 г."_s;
        big.columns = {report::Column{u"Работник"_s, 3, Qt::AlignLeft},
                       report::Column{u"Сумма"_s, 1, Qt::AlignRight, CellKind::Money}};
        constexpr int lines = 24000;
        for (int i = 1; i <= lines; ++i)
            big.lines << report::Line{report::LineKind::Detail,
                                      {u"Строка %1 О'Нил"_s.arg(i), u"%1.50"_s.arg(i)}};
        big.lines << report::Line{report::LineKind::ReportFooter, {u"Итого:"_s, u"288012000.00"_s}, true};

        // The preview lays the pages out as the PDF has them.
        const int pages = report::PreviewDialog(big).pageCount();
        QVERIFY(pages > 100);

        QTemporaryDir dir;
        const QString path = dir.filePath(u"big.pdf"_s);
        QVERIFY(report::writePdf(big, path));
        QCOMPARE(test::pdfPageCount(path), pages);
        const QStringList text = test::pdfPages(path);
        QCOMPARE(text.size(), pages);
        int next = 1;
        for (int page = 0; page < pages; ++page) {
            const QStringList pageLines = test::squeezedLines(text[page]);
            QVERIFY2(pageLines.contains(u"Страница %1 из %2"_s.arg(page + 1).arg(pages)),
                     qPrintable(text[page].right(200)));
            for (const QString &line : pageLines) {
                if (!line.startsWith(u"Строка "_s))
                    continue;
                QCOMPARE(line, u"Строка %1 О'Нил %1.50"_s.arg(next));
                ++next;
            }
        }
        QCOMPARE(next, lines + 1);
        QVERIFY(text.last().contains(u"Итого:"_s));
    }

    void refusesWhatIsNoPdf_data()
    {
        QTest::addColumn<QByteArray>("broken");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("startxref\n5\n%%EOF\n");
        const QByteArray whole = part({u"Страница"_s});
        QTest::newRow("cut short") << whole.first(whole.size() / 2);
        QByteArray wrongTable = whole;
        wrongTable.replace("xref\n0 ", "xref\n7 ");
        QTest::newRow("table not from 0") << wrongTable;
    }
    void refusesWhatIsNoPdf()
    {
        QFETCH(QByteArray, broken);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(!report::detail::joinPdfs({part({u"Страница"_s}), broken}, out));
    }
};

QTEST_MAIN(PdfJoinTest)
#include "tst_pdfjoin.moc"
