/*
 * Lists key points from a query of its own and shows the current row's question, key point and
 * figure beside the list. The two selection buttons rebuild the query, then update the caption and
 * the count to match what was really loaded. Moving through the list refreshes the detail fields
 * from the row, but the figure is fetched from the database by id, and only while the page is
 * visible. The jump uses the id in the detail field, and the export works on the query as it
 * stands.
 */
#include "ui/stats/pointspage.h"

#include "ui_pointspage.h"

#include "core/bank/bankdomain.h"
#include "core/selection/statements.h"
#include "core/session/studysession.h"
#include "core/stats/csvexports.h"
#include "core/storage/dataset.h"
#include "core/study/answering.h"
#include "ui/stats/csvsavedialog.h"
#include "ui/widgets/colours.h"
#include "ui/widgets/datasetmodel.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/messages.h"
#include "ui/widgets/radiogroup.h"

#include <QHeaderView>
#include <QRadioButton>

namespace mirevo {

using namespace selection;

PointsPage::PointsPage(StudySession &session, CsvSaveDialog &saveDialog, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::PointsPage>()), m_session(session),
      m_points(session.qryPointSelect()), m_saveDialog(saveDialog)
{
    QueryDataset &points = m_points;
    ui->setupUi(this);
    for (const MiddleCategory &category : middleCategories())
        ui->cbxPointCategorySelect->addItem(category.name);
    // Adding the first item to an empty combo box selects it, so the choice is cleared afterwards.
    // Without this the category button would run on the first category and never reach its
    // "nothing selected" message.
    ui->cbxPointCategorySelect->setCurrentIndex(-1);
    for (QGroupBox *group : {ui->rgpPointAll, ui->rgpPointCategory})
        arrangeRadioGroup(group);
    for (QLabel *note : {ui->Label151, ui->Label153})
        setColour(note, QPalette::WindowText, kNoteColour);

    // The key point stands out: bold navy on pale yellow.
    ui->dbmPointDisp->setFont(uiFont(20, true));
    setColour(ui->dbmPointDisp, QPalette::Base, kKeyPointBackground);
    setColour(ui->dbmPointDisp, QPalette::Text, kKeyPointText);

    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    m_model = new DatasetModel(points,
                               {
                                   {points::kCategoryNumber, QStringLiteral("No."), -1, left},
                                   {points::kCategory, QStringLiteral("中分類"), 234, left},
                                   {points::kKeyword, QStringLiteral("キーワード"), 276, left},
                               },
                               this);
    ui->dbgPointSelect->bind(m_model);
    ui->dbgPointSelect->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    connect(&points, &Dataset::currentChanged, this, &PointsPage::showCurrent);
    // Of the session's changes, only these two update the count. The selection buttons set it
    // themselves after their own refresh.
    connect(&session, &StudySession::changed, this, [this](const SessionChange &change) {
        if (change.kind == SessionChange::Kind::Opened || change.kind == SessionChange::Kind::HistoryMerged)
            showPointCount(m_points.recordCount());
    });
    connect(ui->btnPointAll, &QPushButton::clicked, this, &PointsPage::btnPointAllClick);
    connect(ui->btnPointcategory, &QPushButton::clicked, this, &PointsPage::btnPointcategoryClick);
    connect(ui->btnPointSelectDisp, &QPushButton::clicked, this, &PointsPage::btnPointSelectDispClick);
    connect(ui->btnPointCSV, &QPushButton::clicked, this, &PointsPage::btnPointCSVClick);
    // The list opens with every point; the first group's choice says so.
    showWhatIsListed(QStringLiteral("全ての問題"));
    showCurrent();
}

// Kept in the source file because deleting the form through unique_ptr needs the complete
// Ui::PointsPage.
PointsPage::~PointsPage() = default;

void PointsPage::showWhatIsListed(const QString &what)
{
    ui->lblPointShowing->setText(QStringLiteral("表示中：") + what);
}

namespace {
// A choice's caption without its footnote mark.
QString choiceText(const QGroupBox *group, int index)
{
    // Only direct children are taken, in child order, so the index matches the button's place in
    // the group. An index outside the group gives an empty caption.
    const QList<QRadioButton *> items = group->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
    if (index < 0 || index >= items.size())
        return {};
    return QString(items.at(index)->text()).remove(u'※');
}
} // namespace

void PointsPage::showPointCount(int count)
{
    ui->edtPointAllRC->setText(QString::number(count));
}

void PointsPage::showCurrent()
{
    const bool has = m_points.position() >= 0;
    // Every field goes through this helper, so a list without a current row blanks them all
    // instead of leaving the previous question's text behind.
    auto field = [&](const Column &column) { return has ? m_points.text(column) : QString(); };
    ui->dbeIDDisp->setText(field(points::kId));
    ui->dbeExamNameDisp->setText(field(points::kExamName));
    ui->dbeKeywordDisp->setText(field(points::kKeyword));
    ui->dbmPointDisp->setPlainText(field(points::kPoint));
    ui->dbmQuestStateDisp->setPlainText(field(points::kQuestState));
    showFigure();
}

// The figure is not in the list's rows: it is read by id, and only while the page is shown.
void PointsPage::showFigure()
{
    // Here -1 stands for "no current row", and m_figureId uses the same value for "no figure", so
    // the next real id always differs from it and is loaded.
    const qint64 id = m_points.position() >= 0 ? m_points.field(points::kId).toLongLong() : -1;
    if (id < 0) {
        ui->dbiQuestFigDisp->clear();
        m_figureId = -1;
        return;
    }
    // While the page is hidden nothing is read and m_figureId stays unchanged; showEvent calls
    // again later and catches up with the row current by then. Repeated signals for the same
    // question end here without another read.
    if (!isVisible() || id == m_figureId)
        return;
    ui->dbiQuestFigDisp->clear();
    // The old picture is cleared and the id noted before the read. If the read fails, the box
    // stays blank rather than showing another question's figure, and the same id is not read again
    // each time the page is shown.
    m_figureId = id;
    guarded(this, [&] {
        if (Database *db = m_points.database())
            ui->dbiQuestFigDisp->setImageData(study::loadFigures(*db, id).question);
    });
}

void PointsPage::showEvent(QShowEvent *event)
{
    // By the time this event arrives isVisible() is already true, so showFigure gets past its
    // visibility check.
    QWidget::showEvent(event);
    showFigure();
}

void PointsPage::btnPointAllClick()
{
    // The button's index serves twice: cast to SelectionMode for the query, and as the position of
    // the caption to show. The order of the radio buttons must therefore follow the values of
    // SelectionMode, here and in the category group.
    const int mode = chosenOrFirst(ui->rgpPointAll);
    // The caption changes only after the refresh has returned, so it never names a choice whose
    // query failed.
    if (guarded(this, [&] { m_points.refresh(pointsByMode(SelectionMode(mode))); }))
        showWhatIsListed(choiceText(ui->rgpPointAll, mode));
    else
        showWhatIsListed(QStringLiteral("なし（読み込めませんでした）"));
    showPointCount(m_points.recordCount()); // a list that failed to open is empty
}

void PointsPage::btnPointcategoryClick()
{
    const QString category = ui->cbxPointCategorySelect->currentText();
    if (category.isEmpty()) {
        messages::info(this, QStringLiteral("中分類が選択されていません"));
        return;
    }
    const int mode = chosenOrFirst(ui->rgpPointCategory);
    // Both texts are passed to a single arg() call, which fills the two places at once. With
    // chained calls, a category name containing something like "%2" would be taken as a place to
    // fill.
    if (guarded(this, [&] { m_points.refresh(pointsByCategory(category, SelectionMode(mode))); }))
        showWhatIsListed(QStringLiteral("%1 の%2").arg(category, choiceText(ui->rgpPointCategory, mode)));
    else
        showWhatIsListed(QStringLiteral("なし（読み込めませんでした）"));
    showPointCount(m_points.recordCount()); // a list that failed to open is empty
}

void PointsPage::btnPointSelectDispClick()
{
    bool ok = false;
    const qint64 id = ui->dbeIDDisp->text().toLongLong(&ok);
    if (ok) // an empty list has no question to show
        guarded(this, [&] { m_session.jumpToQuestion(id); });
}

void PointsPage::btnPointCSVClick()
{
    // The query itself is handed over, so the file follows the choice last loaded, not radio
    // buttons changed since then.
    m_saveDialog.exportCsv(this, m_points, QStringLiteral("ポイント"), [this](const QString &path, const stats::CsvProgress &progress) {
        return stats::exportKeyPoints(m_points, path, progress);
    });
}

} // namespace mirevo
