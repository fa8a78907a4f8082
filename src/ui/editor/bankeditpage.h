#pragma once

#include "core/bank/bank.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class BankEditPage;
}

namespace mirevo {

class BankListModel;
class QuestionEditForm;
class StudySession;
struct SessionChange;

// "問題の編集": the whole bank in a list (filtered by exam, middle category and text; by exam and
// number) beside the editor form of the chosen question. 新しい問題 and 複製 start a draft under a fresh
// ID, 保存 stores it through the session in one transaction (the checks' messages stay beside the fields
// when it cannot), 元に戻す shows the stored version again. While the form holds unsaved changes the list
// and filters wait, so nothing typed is lost by a click elsewhere. 使わない sets a question aside; 削除
// is offered only for a question with no answers.
class BankEditPage : public QWidget
{
    Q_OBJECT

public:
    explicit BankEditPage(StudySession &session, QWidget *parent = nullptr);
    ~BankEditPage() override;

    QuestionEditForm *editForm() const;
    BankListModel *model() const { return m_model; }
    // Shows this question in the form (the filters cleared when they hide it); false when it is not in
    // the bank, or when unsaved changes are in the way (then nothing changes).
    bool openQuestion(qint64 id);
    // The question the form shows as stored; 0 for a new draft or none.
    qint64 currentId() const { return m_isNew ? 0 : m_currentId; }

    // Asked before a question is deleted; tests answer it themselves.
    using Confirm = std::function<bool(QWidget *parent, const QString &text)>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    void btnNewQuestionClick();
    void btnCopyQuestionClick();
    void btnSaveQuestionClick();
    void btnRevertQuestionClick();
    void btnDeleteQuestionClick();
    void chkUnusedQuestionClick(bool unused);

signals:
    // 過去問PDFの取り込み…: the learner wants to bring in a past paper's PDFs.
    void pdfImportWanted();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sessionChanged(const SessionChange &change);
    void fillFilters();
    void reloadList();
    void rowChosen();
    void showQuestion(qint64 id);
    void startDraft(const BankQuestion &draft);
    void updateControls();
    void newDraftExamChosen(const QString &exam);
    // Says why 保存 stored nothing; the messages stay beside the fields.
    void refused();

    std::unique_ptr<Ui::BankEditPage> ui;
    StudySession &m_session;
    BankListModel *m_model;
    Confirm m_confirm;
    qint64 m_currentId = 0;
    bool m_isNew = false;
    QString m_draftExam; // the exam a new draft was numbered in
    bool m_stale = true;
    bool m_filling = false;
};

} // namespace mirevo
