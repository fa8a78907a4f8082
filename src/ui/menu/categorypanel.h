#pragma once

#include <QFrame>

#include <array>
#include <memory>

namespace Ui {
class CategoryPanel;
}
class QLineEdit;

namespace mirevo {

namespace stats {
class LastAnswerCounts;
}

// The menu's category statistics: for each of the 23 middle categories and in total, the questions of
// the bank, how many of them are answered and how many correctly by their last answer, and the rate in
// its band colour. For display only.
class CategoryPanel : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kRows = 24; // the 23 middle categories, then 合計

    explicit CategoryPanel(QWidget *parent = nullptr);
    ~CategoryPanel() override;

    // Writes all 96 figures. A row with nothing answered shows the rate "0" and keeps whatever colour an
    // earlier showing gave it; the colour is never reset during a run.
    void showCounts(const stats::LastAnswerCounts &counts);

    Ui::CategoryPanel *form() const { return ui.get(); }

signals:
    void refreshWanted(); // Button14

private:
    struct Row
    {
        QLineEdit *all;
        QLineEdit *answered;
        QLineEdit *correct;
        QLineEdit *rate;
    };
    std::unique_ptr<Ui::CategoryPanel> ui;
    std::array<Row, kRows> m_rows{};
};

} // namespace mirevo
