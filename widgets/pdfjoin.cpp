/*
 * Joins PDF files into one by reading each file's cross-reference table, giving every object in
 * use a new number in one sequence, and writing the objects back out with a new table and trailer.
 * parse fills a Part with object offsets and ends, the trailer's /Size, /Info and /Root, and the
 * page tree's kids. joinPdfs then numbers the objects in file order, copies each one through
 * renumber, and replaces the first part's page tree with one that lists every part's pages. A Part
 * must have passed parse before objectText or renumber read it, since object bounds come only from
 * its offsets and ends.
 */
#include "widgets/pdfjoin.h"

#include <QIODevice>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace kordel::report::detail {
namespace {

// One part as its cross-reference table describes it.
struct Part
{
    // The whole file; every offset below indexes into it.
    QByteArray data;
    // Where "xref" begins; it is also the end of the last object.
    qsizetype xref = 0;
    int size = 0; // object numbers below it
    int info = 0;
    int root = 0;
    int pages = 0;
    QList<qsizetype> offsets; // by object number; -1 when free
    QList<qsizetype> ends;    // by object number: where the next object begins
    QList<int> kids;          // the page objects, in order
    QList<int> inFileOrder;   // the objects in use, as they lie in the file
    QList<int> renumbered;    // the number each object gets in the whole; 0 when dropped
};

// Skips spaces, CR and LF (not tabs), then reads decimal digits; nullopt when no digit follows or
// toLongLong overflows. For "startxref\n1234" read from 9 it skips the newline and returns 1234.
std::optional<qint64> numberAt(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    const qsizetype from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
    if (at == from)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.sliced(from, at - from).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The object a key of a dictionary refers to ("/Root 2 0 R"); 0 when none.
int referenceAfter(QByteArrayView text, QByteArrayView key)
{
    // Only the first occurrence of the key is read.
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return 0;
    const auto number = numberAt(text, at + key.size());
    return number && *number > 0 && *number < INT_MAX ? int(*number) : 0;
}

// Empty when the number is out of range or free. The text runs up to where the next object begins,
// so it includes any whitespace between objects.
QByteArrayView objectText(const Part &part, int number)
{
    const qsizetype from = part.offsets.value(number, -1);
    if (from < 0)
        return {};
    return QByteArrayView(part.data).sliced(from, part.ends[number] - from);
}

bool parse(Part &part)
{
    const QByteArrayView data(part.data);
    const qsizetype start = data.lastIndexOf("startxref");
    if (start < 0)
        return false;
    // 9 is the length of "startxref".
    const auto xref = numberAt(data, start + 9);
    if (!xref || *xref <= 0 || *xref >= start || !data.sliced(*xref).startsWith("xref"))
        return false;
    part.xref = *xref;
    // Skips "xref"; only one subsection is accepted, and it must start at object 0.
    qsizetype at = part.xref + 4;
    const auto first = numberAt(data, at);
    // The count follows the first space after the subsection's first number.
    at = data.indexOf(' ', at + 1);
    if (at < 0 || first != 0)
        return false;
    const qint64 count = numberAt(data, at).value_or(0);
    if (count <= 0 || count > 100'000'000)
        return false;
    at = data.indexOf('\n', at + 1);
    // Every entry is exactly 20 bytes, so the whole table must lie within the data before any
    // entry is sliced.
    if (at < 0 || at + 1 + count * 20 > data.size())
        return false;
    ++at;
    part.offsets.fill(-1, count);
    for (qint64 n = 0; n < count; ++n, at += 20) {
        const QByteArrayView entry = data.sliced(at, 20);
        // Columns 10 and 16 separate offset, generation and type; column 17 is 'n' for an object
        // in use.
        if (entry[10] != ' ' || entry[16] != ' ')
            return false;
        if (entry[17] == 'n') {
            const auto offset = numberAt(entry, 0);
            if (!offset || *offset <= 0 || *offset >= part.xref)
                return false;
            part.offsets[n] = *offset;
        }
    }
    for (int n = 0; n < int(count); ++n) {
        if (part.offsets[n] >= 0)
            part.inFileOrder << n;
    }
    // Sorted by offset so that each object's end can be taken from its successor.
    std::sort(part.inFileOrder.begin(), part.inFileOrder.end(),
              [&](int a, int b) { return part.offsets[a] < part.offsets[b]; });
    // Objects lie one after another up to the table: an object ends where
    // the next begins.
    part.ends.fill(part.xref, count);
    for (qsizetype i = 0; i + 1 < part.inFileOrder.size(); ++i)
        part.ends[part.inFileOrder[i]] = part.offsets[part.inFileOrder[i + 1]];
    const qsizetype trailer = data.indexOf("trailer", at);
    if (trailer < 0)
        return false;
    const QByteArrayView tail = data.sliced(trailer, start - trailer);
    // Without "/Size", indexOf gives -1 and the number would be read from position 4, so the
    // contains check discards that value.
    const auto size = numberAt(tail, tail.indexOf("/Size") + 5);
    part.size = size && tail.contains("/Size") ? int(*size) : 0;
    part.info = referenceAfter(tail, "/Info");
    part.root = referenceAfter(tail, "/Root");
    // The trailer's /Size must match the table's count, and /Root must name an object within it.
    if (part.size != count || part.root <= 0 || part.root >= part.size)
        return false;
    // A missing /Pages gives 0, whose entry is free, so the view is empty and no "/Kids" is found.
    part.pages = referenceAfter(objectText(part, part.root), "/Pages");
    const QByteArrayView pages = objectText(part, part.pages);
    const qsizetype kidsFrom = pages.indexOf("/Kids");
    const qsizetype kidsTo = kidsFrom < 0 ? -1 : pages.indexOf(']', kidsFrom);
    if (kidsTo < 0)
        return false;
    // Only generation-0 references are taken as kids.
    static const QRegularExpression reference(u"(\\d+) 0 R"_s);
    const QString kids = QString::fromLatin1(pages.sliced(kidsFrom, kidsTo - kidsFrom));
    for (auto it = reference.globalMatch(kids); it.hasNext();) {
        const int kid = it.next().captured(1).toInt();
        // Each kid must be an object in use.
        if (kid <= 0 || kid >= part.size || part.offsets[kid] < 0)
            return false;
        part.kids << kid;
    }
    return true;
}

// The object's text with its number and every reference of its dictionary
// renumbered; the bytes of a stream are left as they are.
QByteArray renumber(QByteArrayView object, const QList<int> &numbers, int pagesOfPart, int pagesOfWhole)
{
    // Only the text before the first "stream" is rewritten; the stream bytes and whatever follows
    // are copied unchanged.
    qsizetype headEnd = object.indexOf("stream");
    if (headEnd < 0)
        headEnd = object.size();
    static const QRegularExpression reference(u"(\\d+) 0 R"_s);
    QString head = QString::fromLatin1(object.first(headEnd));
    QString rewritten;
    qsizetype last = 0;
    // The object's own number first: "12 0 obj".
    const qsizetype space = head.indexOf(u' ');
    const int own = space > 0 ? head.first(space).toInt() : 0;
    // The new number replaces the old one, and the text from the space up to "obj" is kept. The
    // reference search starts at "obj", so the object's own "12 0" is never taken for a reference.
    rewritten += QString::number(numbers.value(own)) + head.sliced(space, head.indexOf(u"obj") - space);
    last = head.indexOf(u"obj");
    for (auto it = reference.globalMatch(head, last); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int old = m.captured(1).toInt();
        // References to the part's page tree go to the whole's tree, so every page's /Parent
        // points there. Numbers of dropped objects, or numbers past the list, become 0.
        const int now = old == pagesOfPart ? pagesOfWhole : numbers.value(old);
        rewritten += head.sliced(last, m.capturedStart() - last);
        rewritten += QString::number(now) + u" 0 R"_s;
        last = m.capturedEnd();
    }
    rewritten += head.sliced(last);
    QByteArray text = rewritten.toLatin1();
    text += object.sliced(headEnd);
    return text;
}

} // namespace

bool joinPdfs(const QList<QByteArray> &data, QIODevice &out)
{
    if (data.isEmpty())
        return false;
    // Every part is parsed before anything is written, so a refused part leaves the device
    // untouched.
    QList<Part> parts(data.size());
    for (qsizetype p = 0; p < data.size(); ++p) {
        parts[p].data = data[p];
        if (!parse(parts[p]))
            return false;
    }
    // Numbers in the order the objects are written; a later part's
    // information, catalogue and page tree are dropped, its pages join the
    // first part's tree.
    int next = 1;
    for (qsizetype p = 0; p < parts.size(); ++p) {
        Part &part = parts[p];
        part.renumbered.fill(0, part.size);
        for (const int n : std::as_const(part.inFileOrder)) {
            if (p > 0 && (n == part.info || n == part.root || n == part.pages))
                continue;
            // For example, a first part with objects 1 to 10 gets 1 to 10; a second part with 7
            // objects, 3 of them dropped, gets 11 to 14.
            part.renumbered[n] = next++;
        }
    }
    const Part &head = parts.first();
    const int pagesOfWhole = head.renumbered[head.pages];

    // Indexed by new number; entry 0 stays the free head of the table.
    QList<qint64> offsets(next, -1);
    qint64 written = 0;
    // written counts bytes from the first byte this function writes, so offsets are positions
    // within the output.
    auto write = [&](QByteArrayView bytes) {
        if (out.write(bytes.data(), bytes.size()) != bytes.size())
            return false;
        written += bytes.size();
        return true;
    };
    // The file's header is what lies before its first object.
    if (head.inFileOrder.isEmpty() ||
        !write(QByteArrayView(head.data).first(head.offsets[head.inFileOrder.first()])))
        return false;
    for (qsizetype p = 0; p < parts.size(); ++p) {
        const Part &part = parts[p];
        for (const int n : part.inFileOrder) {
            const int number = part.renumbered[n];
            if (number == 0)
                continue;
            offsets[number] = written;
            // The first part's tree is replaced with one whose /Kids lists the pages of all parts
            // in order; parts of 3 and 2 pages give /Count 5.
            if (p == 0 && n == part.pages) {
                QByteArray tree = QByteArray::number(number) + " 0 obj\n<<\n/Type /Pages\n/Kids \n[\n";
                int count = 0;
                for (const Part &each : parts) {
                    for (const int kid : each.kids) {
                        tree += QByteArray::number(each.renumbered[kid]) + " 0 R\n";
                        ++count;
                    }
                }
                tree += "]\n/Count " + QByteArray::number(count) +
                        "\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>\nendobj\n";
                if (!write(tree))
                    return false;
            } else if (!write(renumber(objectText(part, n), part.renumbered, part.pages, pagesOfWhole))) {
                return false;
            }
        }
    }
    const qint64 xref = written;
    // Entry 0 is free with generation 65535. Each entry after it is written as "0000001234 00000 n
    // \n", twenty bytes, which matches what parse reads.
    QByteArray table = "xref\n0 " + QByteArray::number(next) + "\n0000000000 65535 f \n";
    for (int n = 1; n < next; ++n)
        table += QByteArray::number(offsets[n]).rightJustified(10, '0') + " 00000 n \n";
    table += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n";
    // Only the first part's /Info is kept, and only when it was renumbered.
    if (head.info > 0 && head.renumbered.value(head.info) > 0)
        table += "/Info " + QByteArray::number(head.renumbered[head.info]) + " 0 R\n";
    // startxref points at the new table's position within the output.
    table += "/Root " + QByteArray::number(head.renumbered[head.root]) + " 0 R\n>>\nstartxref\n" +
             QByteArray::number(xref) + "\n%%EOF\n";
    return write(table);
}

} // namespace kordel::report::detail
