/*
 * Shows the installed HTML manual in a separate top-level window that stays on top, with contents,
 * back and forward buttons and a button that hands the manual to the system's browser. openAt
 * first checks that manual/index.html exists under the program folder, then shows the window and
 * loads the file with the section as its URL fragment. The browser subclass shrinks pictures wider
 * than the view.
 */
#include "shell/trjsmsf.h"

#include "ui/controls.h"
#include "ui/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace cropdesk::shell {

namespace {

// The pictures of wide windows, narrowed to the page so the text needs no sideways scrolling.
class ManualBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl& name) override
    {
        // The base loader still fetches every resource; only images are examined afterwards,
        // whether they arrive as raw bytes or as a decoded image.
        QVariant resource = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::ImageResource)
            return resource;
        QImage image;
        if (resource.canConvert<QByteArray>())
            image.loadFromData(resource.toByteArray());
        else
            image = resource.value<QImage>();
        // The room is the viewport width less 40, but at least 400. A 900-pixel viewport gives
        // 860, so a 1200-pixel image comes back scaled to 860; an image that fits or fails to
        // decode is returned as loaded.
        const int room = std::max(400, viewport()->width() - 40);
        if (image.isNull() || image.width() <= room)
            return resource;
        return image.scaledToWidth(room, Qt::SmoothTransformation);
    }
};

} // namespace

Trjsmsf::Trjsmsf(ui::AppContext& context, QWidget* parent)
    // Opened by F1 over a data window, which stays on top: the manual must come above it.
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_context(context)
{
    setWindowTitle(QStringLiteral("软件说明书"));
    m_browser = new ManualBrowser(this);
    m_browser->setAccessibleName(QStringLiteral("软件说明书"));
    m_browser->setOpenExternalLinks(true);

    auto* contents = ui::makeButton(QStringLiteral("目录"), this);
    auto* back = ui::makeButton(QStringLiteral("后退"), this);
    auto* forward = ui::makeButton(QStringLiteral("前进"), this);
    auto* inBrowser = ui::makeButton(QStringLiteral("在浏览器中打开"), this);
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(contents, &QPushButton::clicked, this, [this] { openAt(QStringLiteral("contents")); });
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    connect(inBrowser, &QPushButton::clicked, this, [this] {
        // An empty startProgram counts the same as a failed start.
        if (!m_context.startProgram || !m_context.startProgram(QStringLiteral("manual/index.html")))
            m_context.messages.information(this, QStringLiteral("无法打开网页，请检查本机是否安装了网页浏览器。"));
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    buttons->addWidget(inBrowser);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
    resize(900, 640);
}

QString Trjsmsf::indexFile(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("manual/index.html"));
}

QString Trjsmsf::missingText()
{
    return QStringLiteral("软件说明书没有安装：在程序目录中找不到 manual/index.html，请重新安装本系统。");
}

bool Trjsmsf::openAt(const QString& section)
{
    const QString index = indexFile(m_context.programFolder);
    if (!QFileInfo::exists(index)) {
        // The message is parented to the manual only while it is visible.
        m_context.messages.information(isVisible() ? this : nullptr, missingText());
        return false;
    }
    show();
    raise();
    activateWindow();
    QUrl url = QUrl::fromLocalFile(index);
    // An empty section opens the beginning; "Twnlf" gives index.html#Twnlf.
    if (!section.isEmpty())
        url.setFragment(section);
    m_browser->setSource(url);
    return true;
}

QString Trjsmsf::section() const
{
    return m_browser->source().fragment();
}

} // namespace cropdesk::shell
