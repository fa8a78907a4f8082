#pragma once

#include "core/bank/examlist.h"
#include "core/selection/statements.h"
#include "core/storage/database.h"

#include <QWidget>

#include <functional>
#include <memory>

class QGroupBox;

namespace Ui {
class SelectionPanels;
}

namespace mirevo {

class Clock;
class QueryDataset;

// The nine selection panels in the left column of the menu page. Each "選択実行" replaces the selection
// query with the questions its panel picks and then announces the new set; the menu page stays in front
// and every panel keeps its choices.
class SelectionPanels : public QWidget
{
    Q_OBJECT

public:
    explicit SelectionPanels(QWidget *parent = nullptr);
    ~SelectionPanels() override;

    // What a selection does with its statement (the session's selection: the study page starts over with
    // the new set), returning whether a new set came of it, and the clock that says which day is "today".
    using Apply = std::function<bool(const Statement &)>;
    void attach(Apply apply, const Clock &clock);

    // The exams the bank holds, with their question counts; the chosen one stays chosen while it is there.
    void setExams(const QList<ExamEntry> &exams);

    void Button8Click();  // 全てから問題選択
    void Button9Click();  // 試験から問題選択
    void Button10Click(); // 中分類から問題選択
    void Button6Click();  // 大分類から問題選択
    void Button19Click(); // 問題文の文字列から選択
    void Button32Click(); // ランダムに問題選択
    void Button7Click();  // 最後の解答で間違えている日から問題選択
    void Button18Click(); // 全解答履歴の問題別正解率から選択
    void Button28Click(); // 全解答履歴の間違い、正解の回数から選択

    // What the learner chose for the selection applied last: the panel's caption and its choices
    // ("全てから問題選択：未解答の問題"); empty before the first.
    QString lastChoice() const { return m_lastChoice; }

signals:
    // The selection query holds a new set. Handlers run inside the error guard, so a failing reset is
    // reported too.
    void selectionApplied();

private:
    // Hands the statement to the session, then announces the set. A database error ends it
    // before the announcement, with the engine's text shown.
    void apply(const Statement &statement);
    void applyFilter(const QString &text, const QString &emptyNotice, const QGroupBox *modes,
                     Statement (*build)(const QString &, selection::SelectionMode));

    std::unique_ptr<Ui::SelectionPanels> ui;
    Apply m_apply;
    QString m_lastChoice;
    const Clock *m_clock = nullptr;
};

} // namespace mirevo
