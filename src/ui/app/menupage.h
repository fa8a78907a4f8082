#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class MenuPage;
}

namespace mirevo {

class CategoryPanel;
class SelectionPanels;

// "メニュー": the header strip (question counts, today's date, days until the exam), the selection
// panels and the category statistics panel.
class MenuPage : public QWidget
{
    Q_OBJECT

public:
    explicit MenuPage(QWidget *parent = nullptr);
    ~MenuPage() override;

    void showAllCount(int count);
    void showSelectedCount(int count);
    void showDateLine(const QString &text);
    void showDaysUntilExam(int days);

    SelectionPanels *selectionPanels() const;
    CategoryPanel *categoryPanel() const;

    Ui::MenuPage *form() const { return ui.get(); }

signals:
    // "試験日を設定…" was chosen from the countdown's context menu.
    void examDateWanted();

private:
    std::unique_ptr<Ui::MenuPage> ui;
};

} // namespace mirevo
