/*
 * Test helpers that print a laid-out report to PDF through writePdf and read it back with the
 * pdftotext tool, and optionally pdftoppm for a picture, so tests compare what was really printed.
 * Read-back text is compacted, with every blank and line break removed.
 */
#include "report/testing/printedtext.h"

#include "report/pagepainter.h"

#include <QProcess>

namespace cropdesk::report::testing {

QString compact(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            result += c;
    return result;
}

namespace {

// pdftotext of `pdf`, pages `first` to `last` (0: the whole file), or an explanation in angle brackets.
QString pdfText(const QString& pdf, int first = 0, int last = 0)
{
    // -raw keeps the text in the order it appears in the PDF's content, and "-" sends it to
    // standard output.
    QStringList arguments = {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // A page range is passed only when `first` is positive; `last` is passed as given.
    if (first > 0)
        arguments << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l") << QString::number(last);
    arguments << pdf << QStringLiteral("-");
    QProcess toText;
    toText.start(QStringLiteral("pdftotext"), arguments);
    // A failed start, a run longer than 30 seconds or a non-zero exit code all give the marker
    // instead of text.
    if (!toText.waitForFinished(30000) || toText.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return compact(QString::fromUtf8(toText.readAllStandardOutput()));
}

} // namespace

QStringList printedPages(const LaidOutReport& laidOut, const QString& folder, const QString& name)
{
    const QString pdf = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    if (!writePdf(laidOut, pdf))
        return {QStringLiteral("<not written>")};
    QStringList pages;
    // One pdftotext run per page, each reading the same file; a report with no pages gives an
    // empty list.
    for (int page = 1; page <= laidOut.pages.size(); ++page)
        pages << pdfText(pdf, page, page);
    return pages;
}

QString printedText(const LaidOutReport& laidOut, const QString& folder, const QString& name, bool image)
{
    const QString pdf = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    if (!writePdf(laidOut, pdf))
        return QStringLiteral("<not written>");
    const QString text = pdfText(pdf);
    if (image) {
        QProcess toImage;
        // Renders page 1 only, at 80 dpi, using "<folder>/<name>" as the prefix that pdftoppm
        // names the PNG after; its outcome is not checked and the text is returned either way.
        toImage.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("1"), pdf, folder + QLatin1Char('/') + name});
        toImage.waitForFinished(30000);
    }
    return text;
}

} // namespace cropdesk::report::testing
