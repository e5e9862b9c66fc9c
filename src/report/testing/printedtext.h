#pragma once

#include "report/page.h"

#include <QString>
#include <QStringList>

namespace cropdesk::report::testing {

// `text` without blanks and line breaks: a value wrapped over several lines compares whole.
QString compact(const QString& text);

// The text of `laidOut` written to "<folder>/<name>.pdf" and read back with pdftotext, compacted.
// Texts come in the order they are drawn, so the lines of one wrapped value follow each other.
// On failure an explanation in angle brackets. With `image` a PNG of the first page is written
// beside it for a look.
QString printedText(const LaidOutReport& laidOut, const QString& folder, const QString& name,
                    bool image = false);

// The text of each page of `laidOut`, written to "<folder>/<name>.pdf" and read back one page at
// a time (pdftotext -f n -l n), compacted. On failure one explanation in angle brackets.
QStringList printedPages(const LaidOutReport& laidOut, const QString& folder, const QString& name);

} // namespace cropdesk::report::testing
