#include "phone/tform2.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace cropdesk;

namespace {

// Chinese forms and Qt's own texts (the dialog buttons, socket errors) in Chinese whatever the
// system locale is; a Chinese system keeps its own variant.
void speakChinese(QApplication& app)
{
    QLocale locale = QLocale::system();
    if (locale.language() != QLocale::Chinese)
        locale = QLocale(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(locale);
    auto* translator = new QTranslator(&app);
    if (translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    speakChinese(app);
    QApplication::setApplicationName(QStringLiteral("电话"));

    phone::Tform2 window;
    window.show();
    return app.exec();
}
