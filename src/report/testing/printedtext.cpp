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

QString printedText(const LaidOutReport& laidOut, const QString& folder, const QString& name, bool image)
{
    const QString pdf = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    if (!writePdf(laidOut, pdf))
        return QStringLiteral("<not written>");
    QProcess toText;
    toText.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"),
                                               QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!toText.waitForFinished(30000) || toText.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    if (image) {
        QProcess toImage;
        toImage.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("1"), pdf, folder + QLatin1Char('/') + name});
        toImage.waitForFinished(30000);
    }
    return compact(QString::fromUtf8(toText.readAllStandardOutput()));
}

} // namespace cropdesk::report::testing
