#include "db/query.h"
#include "schema/tables.h"
#include "shell/tmanin.h"
#include "shell/windowregistry.h"
#include "testbackend.h"
#include "ui/testing/recordingmessages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace cropdesk;

namespace {

// Every hostile text is fenced by 卍…卐, so a stored copy that lost or changed anything (a quote
// doubled, a backslash eaten, an emoji turned into "?", the tail cut off) still shows its fence.
const QString kOpen = QStringLiteral("卍");
const QString kClose = QStringLiteral("卐");

QStringList hostileTexts()
{
    return {kOpen + QStringLiteral("'") + kClose,
            kOpen + QStringLiteral("\"") + kClose,
            kOpen + QStringLiteral("'; drop table zj; --") + kClose,
            kOpen + QStringLiteral("\\\\a\\") + kClose,
            kOpen + QStringLiteral("🌾𠀀") + kClose,
            kOpen + QString(300, QChar(u'长')) + kClose};
}

// The buttons that store what the fields hold; the others print, query, delete or close.
const QStringList& writeButtons()
{
    static const QStringList captions{
        QStringLiteral("新增"),         QStringLiteral("添加"),     QStringLiteral("保存"),
        QStringLiteral("修改"),         QStringLiteral("入库"),     QStringLiteral("入账"),
        QStringLiteral("出账"),         QStringLiteral("记录"),     QStringLiteral("发通知"),
        QStringLiteral("确认申请"),     QStringLiteral("新增职工"), QStringLiteral("修改职工信息"),
        QStringLiteral("新建"),         QStringLiteral("记录工作"), QStringLiteral("修改密码"),
        QStringLiteral("出库"),         QStringLiteral("破损登记"), QStringLiteral("添加种植记录"),
        QStringLiteral("确定人事变动"), QStringLiteral("确定设置"), QStringLiteral("登记(&B)")};
    return captions;
}

// A caption as a message quotes it: without spaces and the trailing colon.
QString bare(QString caption)
{
    caption.remove(QRegularExpression(QStringLiteral("\\s")));
    while (caption.endsWith(u'：') || caption.endsWith(u':'))
        caption.chop(1);
    return caption;
}

// The text fields a user can type into, by their accessible names; number and date fields
// (those with a validator) keep what they hold.
QList<QWidget*> textFields(QWidget* window)
{
    QList<QWidget*> fields;
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        auto* combo = qobject_cast<QComboBox*>(edit->parentWidget());
        const QString name = combo ? combo->accessibleName() : edit->accessibleName();
        if (!name.trimmed().isEmpty() && !edit->validator() && !edit->isReadOnly() && edit->isEnabled())
            fields << (combo ? static_cast<QWidget*>(combo) : edit);
    }
    for (QPlainTextEdit* edit : window->findChildren<QPlainTextEdit*>())
        if (!edit->accessibleName().trimmed().isEmpty() && !edit->isReadOnly())
            fields << edit;
    for (QTextEdit* edit : window->findChildren<QTextEdit*>())
        if (!edit->accessibleName().trimmed().isEmpty() && !edit->isReadOnly())
            fields << edit;
    return fields;
}

// Puts `text` into the field as a paste would and returns what the field then shows: a field
// with a length limit keeps only its head, which is what the user sees and saves.
QString fill(QWidget* field, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(field)) {
        combo->setEditText(text);
        return combo->currentText();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        edit->setText(text);
        return edit->text();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        plain->setPlainText(text);
        return plain->toPlainText();
    }
    auto* rich = qobject_cast<QTextEdit*>(field);
    rich->setPlainText(text);
    return rich->toPlainText();
}

} // namespace

// Every text field of every window gets quotes, SQL, backslashes, characters beyond the BMP and
// over-long text, and every button that stores is pressed: each text is stored exactly as typed
// or refused with a message that names its field, and nothing throws.
class TestHostileInput : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScratchAccountSet> m_set;

private slots:
    void initTestCase()
    {
        testing::pinEnvironment();
        m_set = std::make_unique<testing::ScratchAccountSet>();
    }

    void everyFieldStoresLiterallyOrRefusesByName()
    {
        core::Session session;
        ui::testing::RecordingMessages messages;
        QTemporaryDir folder;
        ui::AppContext context{session, messages, folder.path(), testing::configUnderTest(),
                               [](const QString&) { return true; }};
        shell::WindowRegistry windows(context);
        windows.createAll();
        session.MainConnection = m_set->openAnother();
        session.AccountSet = m_set->name();
        session.CurrentDepartment = QStringLiteral("办公室");
        session.CurrentUser = QStringLiteral("系统管理员");
        session.permissions = {true, true, true, true, true, true};
        windows.mainWindow()->showAfterLogin();

        int pressed = 0;
        int refusedByName = 0;
        QStringList faults;
        QSet<QString> held;
        for (const QString& name : windows.creationOrder()) {
            QWidget* window = windows.window(name);
            if (!window || name == QLatin1String("Tdlf") || name == QLatin1String("Tmanin"))
                continue;
            window->show();
            const QList<QWidget*> fields = textFields(window);
            if (fields.isEmpty()) {
                window->hide();
                continue;
            }
            QStringList captions;
            for (QWidget* field : fields)
                captions << bare(field->accessibleName());
            for (const QString& text : hostileTexts()) {
                for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                    if (!writeButtons().contains(button->text()) || !button->isEnabled())
                        continue;
                    for (QWidget* field : fields)
                        held.insert(fill(field, text));
                    messages.clear();
                    for (int i = 0; i < 4; ++i)
                        messages.answer(true);
                    button->click();
                    ++pressed;
                    for (const auto& shown : messages.shown()) {
                        // A refusal of a text (too long, or holding what cannot be stored) names its field
                        // in quotes, as its caption reads.
                        if (!shown.text.contains(QStringLiteral("个字符")) &&
                            !shown.text.contains(QStringLiteral("无法保存的字符")))
                            continue;
                        const QRegularExpressionMatch quoted =
                            QRegularExpression(QStringLiteral("“([^”]+)”")).match(shown.text);
                        const bool named =
                            quoted.hasMatch() &&
                            std::any_of(captions.cbegin(), captions.cend(), [&](const QString& caption) {
                                return caption.contains(bare(quoted.captured(1)));
                            });
                        refusedByName += named ? 1 : 0;
                        if (!named)
                            faults << QStringLiteral("%1 %2: %3").arg(name, button->text(), shown.text);
                    }
                }
            }
            window->hide();
        }
        QVERIFY(pressed > 50);

        // Whatever reached the database is whole; the ledger table is still there.
        int whole = 0;
        for (const schema::Table& table : schema::tables()) {
            db::Query rows(m_set->connection(), QStringLiteral("SELECT * FROM ") + table.name);
            rows.exec();
            while (rows.next()) {
                for (int i = 0; i < rows.raw().record().count(); ++i) {
                    const QString cell = rows.value(i).toString();
                    if (!cell.contains(kOpen) && !cell.contains(kClose))
                        continue;
                    // Whole: one of the texts the fields showed, and no half of a character pair.
                    bool found = false;
                    for (const QString& text : std::as_const(held))
                        found = found || (text.contains(kOpen) && cell.contains(text));
                    found = found && cell.isValidUtf16();
                    whole += found ? 1 : 0;
                    if (!found)
                        faults << QStringLiteral("%1.%2 holds %3")
                                      .arg(table.name, rows.raw().record().fieldName(i), cell.left(80));
                }
            }
        }
        for (const QString& fault : faults)
            qWarning().noquote() << fault;
        qInfo("%d buttons pressed, %d hostile texts stored whole, %d refused by field name", pressed, whole,
              refusedByName);
        QCOMPARE(faults, QStringList());
        QVERIFY(whole > 10);
        QVERIFY(refusedByName > 10);
        QVERIFY(db::scalar(m_set->connection(), QStringLiteral("SELECT count(*) FROM zj")).isValid());
    }
};

QTEST_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
