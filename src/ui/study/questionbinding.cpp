/*
 * Keeps the study page's fields in step with the current row of the selection, in one direction
 * only. Short fields are filled from the row by a widget mapper; the long texts and figures are
 * loaded from the database by the question's id. A dataset reset rebuilds the mapping, and a move
 * of the current row blanks everything before filling it again, so nothing of the previous
 * question remains. Database errors are handled by guarded, with m_contentShown telling whether
 * the load ran to its end.
 */
#include "ui/study/questionbinding.h"

#include "ui_studypage.h"

#include "core/selection/statements.h"
#include "core/storage/dataset.h"
#include "core/study/answering.h"
#include "ui/widgets/datasetmodel.h"
#include "ui/widgets/messages.h"

#include <QDataWidgetMapper>
#include <QMetaProperty>
#include <QStyledItemDelegate>

namespace mirevo {

namespace list = selection::list;

namespace {

// Qt marks one property of a widget class as its user property, such as "text" for QLineEdit.
// Going by that name lets the same code fill and clear different kinds of widget.
QByteArray userProperty(const QWidget *widget)
{
    return widget->metaObject()->userProperty().name();
}

// The fields show the selection's values as the grids do: as text, an empty field for null.
class TextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        editor->setProperty(userProperty(editor), index.data(Qt::DisplayRole).toString());
    }
    // Deliberately empty: even if the mapper were told to submit, text in a widget would not be
    // written to the selection.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}
};

} // namespace

QuestionBinding::QuestionBinding(Ui::StudyPage &form, QueryDataset &selection, QWidget *page)
    : QObject(page), ui(form), m_selection(selection), m_page(page)
{
    m_model = new DatasetModel(m_selection, {}, this);
    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    // The mapper does not own its delegate, hence the parent. Both delegate and model are set
    // before remap, because setModel drops existing mappings and addMapping ties each widget to
    // the delegate of that moment.
    m_mapper->setItemDelegate(new TextDelegate(m_mapper));
    m_mapper->setModel(m_model);
    connect(&m_selection, &Dataset::resetDone, this, &QuestionBinding::remap);
    connect(&m_selection, &Dataset::currentChanged, this, &QuestionBinding::showCurrent);
    // Mapping comes first, as showCurrent can only fill widgets that are already mapped.
    remap();
    showCurrent();
}

QList<QPair<QWidget *, Column>> QuestionBinding::boundFields() const
{
    return {{ui.dbeID, list::kId},
            {ui.dbeExam_name, list::kExamName},
            {ui.dbeNumber, list::kNumber},
            {ui.dbeKeyword, list::kKeyword},
            {ui.dbeCategory_main, list::kCategoryMain},
            {ui.dbeCategory_number, list::kCategoryNumber},
            {ui.dbeCategory, list::kCategory},
            {ui.dbeCheck, list::kCkmark},
            {ui.dbeHantei, list::kHantei}};
}

// These are kept apart from boundFields because their contents come from loadTexts, not from the
// selection's columns.
QList<QWidget *> QuestionBinding::textFields() const
{
    return {ui.dbmQuest_state, ui.dbmAnswer, ui.dbeCorrect, ui.dbmExplain_state, ui.dbmPoint};
}

void QuestionBinding::remap()
{
    m_mapper->clearMapping();
    for (const auto &[widget, field] : boundFields()) {
        // A selection may lack a column; its widget is then left unmapped and stays blank.
        const int section = m_model->columnOf(field);
        if (section >= 0)
            m_mapper->addMapping(widget, section);
    }
}

void QuestionBinding::showCurrent()
{
    // The mapper ignores a negative row and never touches unmapped widgets, so without this
    // clearing both would go on showing old values.
    for (const auto &[widget, field] : boundFields())
        widget->setProperty(userProperty(widget), QString());
    const int row = m_selection.position();
    if (row >= 0)
        m_mapper->setCurrentIndex(row);
    showContent();
}

// showContent dereferences the database pointer on the strength of this check, so both conditions
// are needed.
bool QuestionBinding::hasQuestion() const
{
    return m_selection.database() && m_selection.position() >= 0;
}

void QuestionBinding::showContent()
{
    // Set to false first and to true only as the last step of the load. If the figures fail after
    // the texts were read, the texts stay visible but the flag remains false.
    m_contentShown = false;
    for (QWidget *widget : textFields())
        widget->setProperty(userProperty(widget), QString());
    ui.dbiQuest_fig->clear();
    ui.dbiExpain_fig->clear();
    if (!hasQuestion())
        return;
    guarded(m_page, [this] {
        Database &db = *m_selection.database();
        const qint64 id = m_selection.field(list::kId).toLongLong();
        // When no texts are found for the id, the fields keep the blanks set above and the figures
        // are still loaded.
        if (const auto texts = study::loadTexts(db, id)) {
            ui.dbmQuest_state->setPlainText(texts->question);
            ui.dbmAnswer->setPlainText(texts->choices);
            ui.dbeCorrect->setText(texts->correct);
            ui.dbmExplain_state->setPlainText(texts->explanation);
            ui.dbmPoint->setPlainText(texts->point);
        }
        const auto figures = study::loadFigures(db, id);
        ui.dbiQuest_fig->setImageData(figures.question);
        ui.dbiExpain_fig->setImageData(figures.explanation);
        m_contentShown = true;
    });
}

} // namespace mirevo
