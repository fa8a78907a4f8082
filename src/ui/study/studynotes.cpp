/*
 * Keeps the source line and the memo field in step with the selection's current row. The
 * selection's signals lead to questionShown, which puts away the previous question's memo; a
 * recorded answer leads to showMemo, which fills the field. m_memoId tells which question the
 * field's text belongs to, and m_dirty whether it has typing not stored yet. Typing, the timer, a
 * change of question and hiding the page meet in flushMemo, which has to run while m_memoId still
 * names the old question.
 */
#include "ui/study/studynotes.h"

#include "ui_studypage.h"

#include "core/editor/draftstore.h"
#include "core/memo/memo.h"
#include "core/selection/statements.h"
#include "core/session/studysession.h"
#include "core/storage/dataset.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/messages.h"

#include <QEvent>
#include <QShortcut>
#include <QTimer>

namespace mirevo {

namespace {
// A memo is stored this long after the last key, so that typing never waits on the disk.
constexpr int kMemoSaveDelayMs = 1500;
} // namespace

StudyNotes::StudyNotes(StudySession &session, Ui::StudyPage &form, QWidget *page)
    : QObject(page), m_session(session), ui(form), m_page(page), m_selection(session.qryQuestSelect()),
      m_saveTimer(new QTimer(this))
{
    ui.lblSource->setFont(uiFont(15));
    setColour(ui.lblSource, QPalette::WindowText, kSourceLineColour);
    ui.memMemo->setFont(uiFont(17));
    ui.wgtMemo->setVisible(false);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kMemoSaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, [this] { flushMemo(); });
    connect(ui.memMemo, &QPlainTextEdit::textChanged, this, &StudyNotes::memoTyped);
    connect(ui.btnEditQuestion, &QPushButton::clicked, this, [this] {
        // A memo that cannot be stored stops the request here, so the editor is not asked for
        // while typing is pending.
        if (const qint64 id = currentId(); id > 0 && flushMemo())
            emit editWanted(id);
    });
    auto *edit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), page);
    edit->setContext(Qt::WidgetWithChildrenShortcut);
    // click() does nothing on a disabled button, so the shortcut obeys the enabling done in
    // questionShown.
    connect(edit, &QShortcut::activated, ui.btnEditQuestion, &QPushButton::click);
    connect(&m_selection, &Dataset::currentChanged, this, &StudyNotes::questionShown);
    connect(&m_selection, &Dataset::resetDone, this, &StudyNotes::questionShown);
    connect(&session, &StudySession::changed, this, &StudyNotes::sessionChanged);
    page->installEventFilter(this);
}

bool StudyNotes::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the page stores what was typed.
    if (watched == m_page && event->type() == QEvent::Hide)
        flushMemo();
    return false;
}

qint64 StudyNotes::currentId() const
{
    // 0 stands for no question; callers test for id > 0 before they read anything by it.
    if (!m_selection.database() || m_selection.position() < 0 || m_selection.isEmpty())
        return 0;
    return m_selection.field(selection::list::kId).toLongLong();
}

void StudyNotes::sessionChanged(const SessionChange &change)
{
    switch (change.kind) {
    case SessionChange::Kind::AnswerRecorded:
        if (change.answer && change.answer->answer.id == currentId())
            showMemo(currentId());
        break;
    case SessionChange::Kind::AnswerUndone:
        if (change.answer && change.answer->answer.id == m_memoId)
            hideMemo();
        break;
    case SessionChange::Kind::QuestionsEdited:
        questionShown(); // the source line may have changed
        break;
    default:
        break;
    }
}

void StudyNotes::questionShown()
{
    const qint64 id = currentId();
    // Both signals can arrive with the same question current: its memo and unsaved typing are then
    // left alone, and just the source line is read again.
    if (m_memoId != id) {
        flushMemo();
        hideMemo();
    }
    ui.btnEditQuestion->setEnabled(id > 0);
    ui.lblSource->clear();
    if (id <= 0)
        return;
    guarded(m_page, [&] {
        const QString source = editor::sourceOf(*m_selection.database(), id);
        // A past paper's source line brought in from its PDF already reads "出典：…".
        const bool labelled = source.startsWith(QStringLiteral("出典"));
        // "問1" becomes "出典: 問1"; an empty source stays empty, without a bare label.
        ui.lblSource->setText(source.isEmpty() || labelled ? source : QStringLiteral("出典: ") + source);
    });
}

void StudyNotes::showMemo(qint64 id)
{
    // Filling the field again would replace what is being typed with the stored text.
    if (m_memoId == id && ui.wgtMemo->isVisible())
        return;
    flushMemo();
    guarded(m_page, [&] {
        m_filling = true;
        ui.memMemo->setPlainText(memo::text(*m_selection.database(), id));
        m_filling = false;
        m_memoId = id;
        m_dirty = false;
        ui.lblMemo->setText(QStringLiteral("メモ"));
        ui.wgtMemo->setVisible(true);
    });
}

void StudyNotes::hideMemo()
{
    m_saveTimer->stop();
    ui.wgtMemo->setVisible(false);
    // clear() emits textChanged at once, while m_memoId is still set: without the flag memoTyped
    // would take it for typing and restart the timer just stopped.
    m_filling = true;
    ui.memMemo->clear();
    m_filling = false;
    m_memoId = 0;
    m_dirty = false;
}

void StudyNotes::memoTyped()
{
    if (m_filling || m_memoId <= 0)
        return;
    m_dirty = true;
    ui.lblMemo->setText(QStringLiteral("メモ*"));
    // start() begins the wait anew: keys at 0 and 1000 ms lead to one store at 2500 ms.
    m_saveTimer->start();
}

bool StudyNotes::flushMemo()
{
    m_saveTimer->stop();
    // Nothing to store counts as success, so the edit button goes on.
    if (!m_dirty || m_memoId <= 0)
        return true;
    const qint64 id = m_memoId;
    const QString text = ui.memMemo->toPlainText();
    // On failure m_dirty stays true, so the next flush tries again.
    if (!guarded(m_page, [&] { m_session.storeMemo(id, text); }, QStringLiteral("メモは保存されていません。"))) {
        ui.lblMemo->setText(QStringLiteral("メモ（未保存）"));
        return false;
    }
    m_dirty = false;
    ui.lblMemo->setText(QStringLiteral("メモ"));
    return true;
}

} // namespace mirevo
