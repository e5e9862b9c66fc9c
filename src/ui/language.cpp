#include "ui/language.h"

#include "db/chineseforms.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace cropdesk::ui {

bool speakChinese(QCoreApplication& app)
{
    const QLocale chinese = db::chineseLocale(QLocale::system());
    QLocale::setDefault(chinese);
    // "qt" is Qt's catalogue of catalogues: qtbase, qtmultimedia and the rest installed beside it.
    auto* translator = new QTranslator(&app);
    if (!translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace cropdesk::ui
