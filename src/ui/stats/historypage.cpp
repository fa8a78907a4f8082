/*
 * Shows the session's answer table in a grid, marks slow answers, and passes the current row's
 * question to the study page or the whole history to a CSV export. The table belongs to the
 * session; the page holds a reference and only reads from it. Dataset signals keep the id field
 * and the cached time column up to date, while session changes refresh the answer count. A jump
 * takes its id back from that field, so showCurrentId has to run on every move of the current row.
 */
#include "ui/stats/historypage.h"

#include "ui_historypage.h"

#include "core/storage/schema.h"
#include "core/session/studysession.h"
#include "core/stats/csvexports.h"
#include "core/storage/dataset.h"
#include "core/storage/timetext.h"
#include "core/answer/marks.h"
#include "core/memory/slowanswer.h"
#include "ui/stats/csvsavedialog.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/datasetmodel.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/messages.h"

namespace mirevo {

namespace answer = schema::answer;

HistoryPage::HistoryPage(StudySession &session, CsvSaveDialog &saveDialog, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::HistoryPage>()), m_session(session),
      m_answers(session.tblAnsRecord()), m_saveDialog(saveDialog)
{
    TableDataset &answers = m_answers;
    ui->setupUi(this);
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    m_model = new DatasetModel(answers,
                               {
                                   {answer::kId, QStringLiteral("ID"), -1, centre},
                                   {answer::kExamName, QStringLiteral("試験"), 214, left},
                                   {answer::kNumber, QStringLiteral("問題"), 52, centre},
                                   {answer::kCategory, QStringLiteral("中分類"), 205, left},
                                   {answer::kKeyword, QStringLiteral("キーワード"), 238, left},
                                   {answer::kAns, QStringLiteral("解答"), 49, centre},
                                   {answer::kHantei, QStringLiteral("判定"), 48, centre},
                                   {answer::kAnsTime, QStringLiteral("解答時間"), 88, centre, timetext::showTime},
                                   {answer::kDateTime, QStringLiteral("解答日時"), 207, centre, timetext::showDateTime},
                               },
                               this);
    // Whole rows of slow answers in the slow colour; the selected row keeps the grid's highlight, which
    // is drawn over a cell's background.
    m_model->setRoleHook([this](int row, int, int role) -> QVariant {
        // The column argument is ignored, so every cell of a slow row gets the same answer. The
        // time is read from the table at each request rather than stored, so a later repaint uses
        // the value held then. Other roles and quicker rows get an invalid QVariant, meaning no
        // colour from this hook.
        if (role == Qt::BackgroundRole && isSlowRow(row))
            return kSlowAnswerColour;
        return {};
    });
    ui->dbgAnsRecord->bind(m_model);

    // The legend: an empty box in the slow colour, and its text in that colour.
    QPalette legend = ui->Edit14->palette();
    legend.setColor(QPalette::Base, kSlowAnswerColour);
    ui->Edit14->setPalette(legend);
    ui->Label142->setFont(uiFont(20, true));
    setColour(ui->Label142, QPalette::WindowText, kSlowAnswerColour);

    connect(&answers, &Dataset::currentChanged, this, &HistoryPage::showCurrentId);
    // A reset may change the set or order of columns, so the index that isSlowRow relies on is
    // looked up again here; a stale one would judge rows by some other field.
    connect(&answers, &Dataset::resetDone, this, [this] {
        m_timeColumn = m_answers.columnIndex(answer::kAnsTime);
        showCurrentId();
    });
    // The first lookup is done by hand, because a reset that took place before the connection
    // above does not reach this page.
    m_timeColumn = answers.columnIndex(answer::kAnsTime);
    connect(&session, &StudySession::changed, this, &HistoryPage::sessionChanged);
    connect(ui->Button31, &QPushButton::clicked, this, &HistoryPage::Button31Click);
    connect(ui->Button30, &QPushButton::clicked, this, &HistoryPage::Button30Click);
    // Fills the id for a row that is already current. The count is not set here: it waits for
    // sessionChanged or a direct call of showAnswerCount.
    showCurrentId();
}

// Defined here, where Ui::HistoryPage is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
HistoryPage::~HistoryPage() = default;

void HistoryPage::sessionChanged(const SessionChange &change)
{
    // Only these kinds refresh the count; after any other change the number on display stays as it
    // is.
    switch (change.kind) {
    case SessionChange::Kind::Opened:
    case SessionChange::Kind::AnswerRecorded:
    case SessionChange::Kind::AnswerUndone:
    case SessionChange::Kind::HistoryMerged:
    case SessionChange::Kind::PaperScored:
        showAnswerCount(m_answers.recordCount());
        break;
    default:
        break;
    }
}

void HistoryPage::showAnswerCount(int count)
{
    ui->edtAnsRC->setText(QString::number(count));
}

bool HistoryPage::isSlowRow(int row) const
{
    // A null or unreadable time counts as 0:00:00.
    const int seconds = timetext::readTimeSeconds(m_answers.value(row, m_timeColumn).toString());
    return isSlowAnswer(std::max(0, seconds));
}

void HistoryPage::showCurrentId()
{
    // A negative position means no current row. The field is then emptied, which Button31Click
    // takes as having nothing to jump to.
    ui->dbeAnsRecordID->setText(m_answers.position() < 0 ? QString()
                                                         : m_answers.text(answer::kId));
}

void HistoryPage::Button31Click()
{
    bool ok = false;
    const qint64 id = ui->dbeAnsRecordID->text().toLongLong(&ok);
    if (ok) // an empty history has no question to show
        guarded(this, [&] { m_session.jumpToQuestion(id); });
}

void HistoryPage::Button30Click()
{
    // The table itself is read, not the grid: a history of any length costs the same memory.
    Database *db = m_answers.database();
    // The database pointer is taken at the click and copied into the callback. Its null check sits
    // inside the callback, so a closed database is reported as an error from the export run
    // itself, not before exportCsv is called.
    m_saveDialog.exportCsv(this, m_answers, QStringLiteral("解答履歴"), [db](const QString &path, const stats::CsvProgress &progress) {
        if (!db)
            throw DbError(QStringLiteral("データベースが開かれていません"));
        return stats::exportAnswerHistory(*db, path, progress);
    });
}

} // namespace mirevo
