#pragma once

#include "land/planting.h"
#include "ui/datascreen.h"

#include <QByteArray>
#include <QImage>
#include <functional>

class QLabel;
class QLineEdit;

namespace cropdesk::ui {
class DataGrid;
class PickList;
class SqlPageModel;
} // namespace cropdesk::ui

namespace cropdesk::land {

// "规格或产量变化记录": surveys of a plot's or a single plant's specification and yield, each an
// actual row that product inbound later takes into stock, optionally with a photo.
class Tcpdcf : public ui::DataScreen
{
    Q_OBJECT

public:
    explicit Tcpdcf(ui::AppContext& context, QWidget* parent = nullptr);

    // How "..." asks for a photo file; returns its path, or empty when the user cancelled.
    void setPhotoPicker(std::function<QString()> pick);

    // The handlers of the buttons.
    void choosePhoto();
    void record();
    void removeRecord();
    void showAll();

    // The picture the photo box shows (null when it shows none).
    const QImage& shownPhoto() const { return m_image; }

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeEntry();
    QWidget* makePhoto();
    void plotChanged();
    void productChanged();
    void showSurveys(const QString& plot, const QString& product);
    void rowChosen();
    void showPhoto(const QImage& image, const QString& takenAt);
    void clearEntry();

    Planting m_planting;
    std::function<QString()> m_pickPhoto;
    QByteArray m_photo; // the chosen file's bytes, stored as they are
    QImage m_image;
    bool m_filling = false;
    bool m_singlePlant = false;

    ui::PickList* m_plot = nullptr;
    ui::PickList* m_product = nullptr;
    QLineEdit* m_quantity = nullptr;
    QLineEdit* m_spec = nullptr;
    QLineEdit* m_unit = nullptr;
    QLineEdit* m_photoPath = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_takenAt = nullptr;
    ui::DataGrid* m_grid = nullptr;
    ui::SqlPageModel* m_model = nullptr;
};

} // namespace cropdesk::land
