#pragma once

#include "ui/datascreen.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace cropdesk::assets {

class Tgdzc_m;

// "固定资产登记": the record form of one asset, used to register new assets, to browse them and
// to manage (change or delete) them. It moves over the asset list's rows, and the list stands on
// the asset it shows.
class Tgdzc_r : public ui::DataScreen
{
    Q_OBJECT

public:
    enum class Mode
    {
        Register,
        Browse,
        Manage
    };

    Tgdzc_r(ui::AppContext& context, Tgdzc_m& list, QWidget* parent = nullptr);

    // Shows the form, modal, in `mode`: its heading, its buttons and the fields it opens with.
    void openIn(Mode mode);

    // The handlers of the buttons.
    void first();
    void prior();
    void next();
    void last();
    void addNew();
    void save();
    void change();
    void remove();

private:
    int currentRow() const;
    void showAsset(int row);
    void showNoAsset();
    void setMoves(bool back, bool forward);
    void setEditable(bool editable);
    QStringList values() const;

    Tgdzc_m& m_list;
    Mode m_mode = Mode::Register;
    int m_count = 0;
    // The list's cursor stands before the first or after the last asset (a move found none).
    bool m_atBegin = false;
    bool m_atEnd = false;

    QLabel* m_heading = nullptr;
    QList<QLineEdit*> m_fields;
    QLabel* m_position = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_prior = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_last = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_remove = nullptr;
};

} // namespace cropdesk::assets
