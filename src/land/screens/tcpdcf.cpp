/*
 * Builds the "规格或产量变化记录" window. It has an entry form (plot, product, quantity, spec, unit, an
 * optional JPEG photo), a photo box and a grid of survey rows, all read and written through one
 * Planting service on the screen's connection. Choosing a plot refills the product list and sets
 * the quantity rule, choosing a product narrows the grid, and choosing a grid row loads that row's
 * stored photo. A chosen photo's bytes wait in m_photo until record() sends them with the typed
 * fields. m_filling is raised around each refill of the two pick lists done in code, so their
 * index-change handlers stay quiet.
 */
#include "land/screens/tcpdcf.h"

#include "core/clock.h"
#include "land/screens/gridpages.h"
#include "ui/controls.h"
#include "ui/datagrid.h"
#include "ui/display.h"
#include "ui/fields.h"
#include "ui/filedialogs.h"
#include "ui/messages.h"
#include "ui/sqlpagemodel.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace cropdesk::land {

namespace {

// Serves as tooltip and accessible description of both the read-only path field and the "..."
// button.
const QString kPhotoHint = QStringLiteral("请选择小文件照片！");
// Caption of the taken-at label; showPhoto appends the time to it, and resizeEvent cuts it off
// again by its length to get the time back.
const QString kTakenAtCaption = QStringLiteral("照片拍摄时间为：");
const QString kPictureName = QStringLiteral("产品照片");

} // namespace

Tcpdcf::Tcpdcf(ui::AppContext& context, QWidget* parent)
    : ui::DataScreen(
          context,
          QStringLiteral(
              "规格或产量变化记录     （当有规格或产量变化时请及时登记！产品入库时依据此页信息入库，"
              "与原始种植信息无关！）"),
          parent),
      m_planting(connection())
{
    setObjectName(QStringLiteral("Tcpdcf"));
    // The default picker is a file dialog limited to *.jpg; setPhotoPicker can replace it, and
    // choosePhoto takes an empty path as a cancel.
    m_pickPhoto = [this] {
        return ui::askOpenFile(this, QStringLiteral("选择产品照片！"), {}, QStringLiteral("JPEG 图像文件 (*.jpg)"));
    };

    auto* page = new QWidget;
    m_model = new ui::SqlPageModel(this);
    m_model->setTitles({QStringLiteral("土地/单株编号"), QStringLiteral("土地面积"),
                        QStringLiteral("所属单位"), QStringLiteral("类型"), QStringLiteral("名称"),
                        QStringLiteral("规格"), QStringLiteral("数量"), QStringLiteral("单位"),
                        QStringLiteral("调查时间"), QStringLiteral("种植时间"), QStringLiteral("采收时间"),
                        QStringLiteral("备注")});
    m_grid = ui::makeSortingGrid(m_model, QStringLiteral("实际信息"), page);
    m_grid->setMinimumSize(760, 180);

    auto* notice = new QLabel(
        QStringLiteral("删除已经过期信息，输入新的产品信息！（当输入调查的新数据时请及时删除原始种植"
                       "信息！！！）"),
        page);
    notice->setStyleSheet(QStringLiteral("color: red;"));
    notice->setWordWrap(true);

    auto* all = ui::makeButton(QStringLiteral("查看全部"), page);
    auto* recordButton = ui::makeButton(QStringLiteral("记录"), page);
    auto* remove = ui::makeButton(QStringLiteral("删除记录"), page);
    auto* quit = ui::makeButton(QStringLiteral("退       出"), page);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {all, recordButton, remove, quit})
        buttons->addWidget(button);

    auto* top = new QHBoxLayout;
    top->addWidget(makeEntry(), 1);
    top->addWidget(makePhoto());
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(top);
    pageLayout->addWidget(notice);
    pageLayout->addWidget(m_grid, 1);
    pageLayout->addLayout(buttons);

    auto* tabs = new QTabWidget(this);
    tabs->addTab(page, QStringLiteral("按土地记录或按单株记录"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);

    connect(all, &QPushButton::clicked, this, &Tcpdcf::showAll);
    connect(recordButton, &QPushButton::clicked, this, &Tcpdcf::record);
    // Enter in a typed field records, as the button does.
    for (QLineEdit* typed : {m_quantity, m_spec, m_unit})
        connect(typed, &QLineEdit::returnPressed, this, &Tcpdcf::record);
    connect(remove, &QPushButton::clicked, this, &Tcpdcf::removeRecord);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // Each time the plot list is entered, its items are read again from the survey plots.
    // m_filling keeps the index change this causes from running plotChanged, which would reset the
    // products and the quantity.
    connect(m_plot, &ui::PickList::entered, this, [this] {
        run([this] {
            m_filling = true;
            m_plot->refill(m_planting.surveyPlots());
            m_filling = false;
        });
    });
    // Only a choice made by the user reaches plotChanged or productChanged; refills done in code
    // raise m_filling first.
    connect(m_plot, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            plotChanged();
    });
    connect(m_product, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            productChanged();
    });
    // A row chosen by mouse or by the arrow keys shows its photo.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowChosen(); });
}

QWidget* Tcpdcf::makeEntry()
{
    auto* entry = new QWidget;
    m_plot = new ui::PickList(ui::PickList::Keys::None, entry);
    m_plot->setToolTip(QStringLiteral("按单株调查时土地编号即为单株编号！"));
    m_plot->setAccessibleDescription(m_plot->toolTip());
    m_plot->setMinimumContentsLength(12);
    m_product = new ui::PickList(ui::PickList::Keys::None, entry);
    m_product->setMinimumContentsLength(12);
    // Digits only: a survey counts whole plants.
    m_quantity = new QLineEdit(entry);
    m_quantity->setMaxLength(9);
    m_quantity->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_quantity));
    m_spec = new QLineEdit(entry);
    m_unit = new QLineEdit(entry);

    m_photoPath = new QLineEdit(entry);
    m_photoPath->setReadOnly(true);
    m_photoPath->setToolTip(kPhotoHint);
    m_photoPath->setAccessibleDescription(kPhotoHint);
    auto* browse = new QToolButton(entry);
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(kPhotoHint);
    browse->setAccessibleName(browse->text());
    browse->setAccessibleDescription(kPhotoHint);
    connect(browse, &QToolButton::clicked, this, &Tcpdcf::choosePhoto);

    auto* grid = new QGridLayout(entry);
    ui::placeCaptioned(grid, m_plot, QStringLiteral("土地/单株编号"), 0, 0);
    ui::placeCaptioned(grid, m_product, QStringLiteral("产品"), 0, 1);
    ui::placeCaptioned(grid, m_quantity, QStringLiteral("数量"), 1, 0);
    ui::placeCaptioned(grid, m_spec, QStringLiteral("规格"), 1, 1);
    ui::placeCaptioned(grid, m_unit, QStringLiteral("单位"), 2, 0);
    ui::placeCaptioned(grid, m_photoPath, QStringLiteral("选择照片"), 3, 0, 3);
    grid->addWidget(browse, 3, 4);
    return entry;
}

QWidget* Tcpdcf::makePhoto()
{
    auto* box = new QWidget;
    m_picture = new QLabel(box);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFixedSize(240, 180);
    m_picture->setFrameShape(QFrame::Box);
    m_picture->setAccessibleName(kPictureName);
    m_takenAt = new QLabel(kTakenAtCaption, box);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_picture);
    layout->addWidget(m_takenAt);
    return box;
}

void Tcpdcf::setPhotoPicker(std::function<QString()> pick)
{
    m_pickPhoto = std::move(pick);
}

// The plot list is cut to the first survey plot, and plotChanged fills its products, its quantity
// rule and a filtered grid. The last step replaces that grid with all surveys, so the window opens
// unfiltered.
void Tcpdcf::refresh()
{
    run([this] {
        m_filling = true;
        m_plot->showOnly(m_planting.firstSurveyPlot());
        m_filling = false;
        plotChanged();
        showSurveys({}, {});
    });
}

void Tcpdcf::plotChanged()
{
    run([this] {
        const QString plot = m_plot->text();
        m_filling = true;
        const QStringList products = m_planting.surveyProducts(plot);
        m_product->clear();
        m_product->refill(products);
        // With no products, index -1 leaves no product current instead of keeping a stale one.
        m_product->setCurrentIndex(products.isEmpty() ? -1 : 0);
        m_filling = false;
        // A single-plant plot gets quantity "1", locked; any other plot starts empty and editable.
        m_singlePlant = m_planting.isSinglePlantPlot(plot);
        m_quantity->setText(m_singlePlant ? QStringLiteral("1") : QString());
        m_quantity->setReadOnly(m_singlePlant);
        // The grid follows the plot alone until a product is chosen.
        showSurveys(plot, {});
    });
}

void Tcpdcf::productChanged()
{
    run([this] { showSurveys(m_plot->text(), m_product->text()); });
}

// Rows are read with no current row (nullopt), so no row's photo applies and the box is emptied to
// match.
void Tcpdcf::showSurveys(const QString& plot, const QString& product)
{
    showRows(m_grid, m_model, connection(), m_planting.surveys(plot, product), std::nullopt);
    showPhoto({}, {});
}

void Tcpdcf::showAll()
{
    run([this] { showSurveys({}, {}); });
}

void Tcpdcf::rowChosen()
{
    run([this] {
        // With no current row, for instance right after a re-read, the box is cleared.
        const std::optional<qint64> key = currentKey(m_grid, m_model);
        if (!key) {
            showPhoto({}, {});
            return;
        }
        const SurveyPhoto photo = m_planting.photo(*key);
        QImage image;
        // A row with no photo, or with bytes that do not decode as JPEG, leaves an empty box
        // rather than an error.
        if (photo.jpeg.isEmpty() || !image.loadFromData(photo.jpeg, "JPEG")) {
            showPhoto({}, {});
            return;
        }
        showPhoto(image, ui::displayText(photo.takenAt, true));
    });
}

void Tcpdcf::showPhoto(const QImage& image, const QString& takenAt)
{
    // The full-size image is kept so resizeEvent scales it again from the original, not from an
    // already shrunk pixmap.
    m_image = image;
    if (image.isNull()) {
        m_picture->clear();
        m_picture->setAccessibleDescription({});
        m_takenAt->setText(kTakenAtCaption);
        return;
    }
    // Scaled to the frame, proportions kept, centred.
    m_picture->setPixmap(QPixmap::fromImage(
        image.scaled(m_picture->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_takenAt->setText(kTakenAtCaption + takenAt);
    // Screen readers get the caption with its time, or a plain "selected photo" text when no time
    // is known, as for a freshly chosen file.
    m_picture->setAccessibleDescription(takenAt.isEmpty() ? QStringLiteral("已选择的照片")
                                                          : m_takenAt->text());
}

void Tcpdcf::resizeEvent(QResizeEvent* event)
{
    ui::DataScreen::resizeEvent(event);
    // Re-scales after each resize. A photo shown without a time gives back an empty text here, as
    // it had before.
    if (!m_image.isNull())
        showPhoto(m_image, m_takenAt->text().mid(kTakenAtCaption.size()));
}

void Tcpdcf::choosePhoto()
{
    // No picker, or a cancelled one, gives an empty path and nothing changes.
    const QString path = m_pickPhoto ? m_pickPhoto() : QString();
    if (path.isEmpty())
        return;
    run([this, path] {
        // The size is checked before the file is read, so a huge file is never loaded.
        QFile file(path);
        QString refusal;
        QByteArray bytes;
        // The refusals are tried in order: a size over Planting::kPhotoLimit, a file that cannot
        // be opened, Planting::photoRefusal on the bytes, and last a failed JPEG decode. The first
        // one met is the one the user sees.
        if (QFileInfo(path).size() > Planting::kPhotoLimit) {
            refusal = Planting::kPhotoTooLarge;
        } else if (!file.open(QIODevice::ReadOnly)) {
            refusal = QStringLiteral("无法读取照片文件“%1”！").arg(QFileInfo(path).fileName());
        } else {
            bytes = file.readAll();
            refusal = Planting::photoRefusal(bytes);
        }
        QImage image;
        if (refusal.isEmpty() && !image.loadFromData(bytes, "JPEG"))
            refusal = Planting::kNotJpeg;
        // Any refusal leaves the earlier chosen photo, its path and the shown picture as they
        // were.
        if (!refusal.isEmpty()) {
            messages().information(this, refusal);
            return;
        }
        // The bytes are stored exactly as read; the decoded image serves only the display.
        m_photo = bytes;
        m_photoPath->setText(path);
        showPhoto(image, {});
    });
}

void Tcpdcf::record()
{
    run([this] {
        // recordSurvey checks the entry and stamps it with Clock::now(). The photo goes along only
        // while the path field still names a chosen file.
        const SurveyEntry entry{m_plot->text(),     m_product->text(),
                                m_quantity->text(), m_spec->text(),
                                m_unit->text(),     m_photoPath->text().isEmpty() ? QByteArray() : m_photo};
        const db::Outcome outcome = m_planting.recordSurvey(entry, core::Clock::now());
        if (!outcome.accepted()) {
            // What was typed stays, so the user can complete it.
            messages().information(this, outcome.refusal);
        } else {
            clearEntry();
        }
        // Accepted or refused, the grid is read again with all surveys and no current row, which
        // drops any plot or product filter.
        showRows(m_grid, m_model, connection(), m_planting.surveys(), std::nullopt);
    });
}

void Tcpdcf::clearEntry()
{
    m_spec->clear();
    m_unit->clear();
    // A single plant's quantity is always 1; clearing it would leave a field nobody can fill.
    m_quantity->setText(m_singlePlant ? QStringLiteral("1") : QString());
    // The picture stays in view, but the next record is saved without it unless it is chosen again.
    m_photoPath->clear();
    m_photo.clear();
}

void Tcpdcf::removeRecord()
{
    run([this] {
        // The confirmation comes first; a cancel leaves the grid and the entry untouched.
        if (!messages().askOkCancel(this, QStringLiteral("请谨慎操作！"), QStringLiteral("确定删除信息吗？")))
            return;
        const db::Outcome outcome = m_planting.removeSurvey(m_grid->pickedRow());
        // The changed-row refusal is recognised by comparing its text with db::rowChangedText()
        // and handled apart from every other refusal.
        if (!outcome.accepted() && outcome.refusal == db::rowChangedText()) {
            // The changed row is shown as it reads now, still chosen.
            showRefusal(outcome.refusal, m_grid);
            return;
        }
        if (!outcome.accepted())
            messages().information(this, outcome.refusal);
        // Other outcomes read the grid again with the selection it last read, so a plot or product
        // filter stays. They also leave no current row and an empty photo box.
        showRows(m_grid, m_model, connection(), m_model->selection(), std::nullopt);
        showPhoto({}, {});
    });
}

} // namespace cropdesk::land
