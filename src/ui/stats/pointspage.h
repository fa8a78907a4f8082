#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class PointsPage;
}

namespace mirevo {

// "ポイント": the key points of the questions, by category.
class PointsPage : public QWidget
{
    Q_OBJECT

public:
    explicit PointsPage(QWidget *parent = nullptr);
    ~PointsPage() override;

    void showPointCount(int count);
    Ui::PointsPage *form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::PointsPage> ui;
};

} // namespace mirevo
