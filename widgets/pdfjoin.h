#pragma once

#include <QByteArray>
#include <QList>

class QIODevice;

// Joining PDF files of the report layer; not for use outside it.

namespace kordel::report::detail {

// Writes the pages of the parts, in order, as one PDF document, the first
// part's title and catalogue kept.  The parts are PDF files as QPdfWriter
// writes them (a cross-reference table, one flat page tree); each keeps its
// own fonts and resources.  False when a part is not of that shape or the
// device refuses to be written; nothing is promised of what was written then.
bool joinPdfs(const QList<QByteArray> &parts, QIODevice &out);

} // namespace kordel::report::detail
